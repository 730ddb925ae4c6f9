/*
 * Builds the log line for one removal outcome, choosing the prefix by the result and adding the
 * reason in parentheses where that result carries one.
 */
#include "cleanup_log.h"

const char kSkippedPrefix[] = "已跳过受保护项目: ";
const char kGonePrefix[] = "已不存在, 无需清理: ";
const char kAlreadyScheduledPrefix[] = "已安排重启后删除: ";

namespace {

const char kPartialRegistryPrefix[] = "未能完全清理注册表: ";
const char kNotBackedUpPrefix[] = "未能备份, 未清理: ";
const char kScheduledPrefix[] = "重启后删除: ";

std::string WithReason(const std::string& item, const std::string& reason) {
    // Example: "C:\A" with reason "in use" gives "C:\A (in use)"; an empty reason leaves the item
    // bare.
    return reason.empty() ? item : item + " (" + reason + ")";
}

}  // namespace

std::string CleanupOutcomeLine(const char* done_prefix, const char* failed_prefix, const RemovalOutcome& outcome,
                               const std::string& item) {
    switch (outcome.result) {
        case RemovalResult::kRemoved: return done_prefix + item;
        // A refusal always gets parentheses, empty ones for an empty reason; a partial key's line
        // carries no reason.
        case RemovalResult::kRefused: return kSkippedPrefix + item + " (" + outcome.reason + ")";
        case RemovalResult::kPartial: return kPartialRegistryPrefix + item;
        case RemovalResult::kFailed: return failed_prefix + WithReason(item, outcome.reason);
        case RemovalResult::kNotBackedUp: return kNotBackedUpPrefix + WithReason(item, outcome.reason);
        case RemovalResult::kScheduled: break;
    }
    // Reached for kScheduled and for any value outside the listed results.
    return kScheduledPrefix + WithReason(item, outcome.reason);
}
