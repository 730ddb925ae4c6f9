/*
 * Builds findings from safety verdicts: an allowed item is found, a refused one keeps its reason,
 * and a file already scheduled for deletion is pending.
 */
#include "finding.h"

#include "machine_views.h"
#include "restart_deletion.h"

Finding Finding::Found(const std::string& item, const std::string& target) {
    return {item, target, FindingState::kFound, std::string()};
}

Finding Finding::Judged(const SafetyVerdict& verdict, const std::string& item) {
    return verdict.allowed ? Found(item) : Finding{item, std::string(), FindingState::kRefused, verdict.reason};
}

Finding Finding::Pending(const std::string& item, const std::string& reason) {
    return {item, std::string(), FindingState::kPendingRestart, reason};
}

std::string Finding::Shown() const {
    // A pending item is marked too, with its pending reason, just as a refusal is.
    return ToBeRemoved() ? item : SafetyGuard::Marked(SafetyVerdict::Refuse(reason), item);
}

Finding FileFinding(const SafetyVerdict& verdict, const std::string& path) {
    if (!verdict.allowed) return Finding::Judged(verdict, path);
    // A file scheduled for deletion is still on disk until the restart.
    if (IsPendingDeletionAtRestart(AccessPathOf(path))) return Finding::Pending(path, "重启后删除");
    return Finding::Found(path);
}
