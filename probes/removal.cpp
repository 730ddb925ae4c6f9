/*
 * Carries out each removal in a fixed order: the safety guard's verdict, then a backup when one is
 * given, then the delete, with the outcome built from what the delete reports. Files and folders
 * that are still there fall back to deletion at the next restart. Registry items tell a partial
 * deletion from none. Services are deleted even when they did not stop. The helpers in the
 * anonymous namespace only shape RemovalOutcome values.
 */
#include "removal.h"

#include "file_system.h"
#include "machine_views.h"
#include "process_probes.h"
#include "registry_item.h"
#include "registry_items.h"
#include "restart_deletion.h"

namespace {

RemovalOutcome Outcome(RemovalResult result) { return {result, std::string()}; }

RemovalOutcome Refused(const SafetyVerdict& verdict) { return {RemovalResult::kRefused, verdict.reason}; }

// Used when ending a process: EndProcessById's answer alone decides removed or failed, with no
// reason.
RemovalOutcome Done(bool gone) { return Outcome(gone ? RemovalResult::kRemoved : RemovalResult::kFailed); }

RemovalOutcome NotBackedUp(const std::string& reason) { return {RemovalResult::kNotBackedUp, reason}; }

// What is still there after the delete is in use: it goes at the next restart when it can be
// scheduled, and is reported as not removed when it cannot.
RemovalOutcome DeletedOrScheduled(bool gone, bool (*schedule)(const std::string&, std::string*),
                                  const std::string& path) {
    // schedule is the file or the tree variant. Its failure reason becomes the outcome's reason: a
    // file still there after DeleteFileAlways that cannot be scheduled ends as kFailed with that
    // text.
    if (gone) return Outcome(RemovalResult::kRemoved);
    std::string why;
    if (schedule(path, &why)) return Outcome(RemovalResult::kScheduled);
    return {RemovalResult::kFailed, why};
}

}  // namespace

RemovalOutcome RemoveFile(const SafetyGuard& guard, const std::string& path, RemovalBackup* backup) {
    const SafetyVerdict verdict = guard.CheckFile(path);
    if (!verdict.allowed) return Refused(verdict);
    const std::string access = AccessPathOf(path);
    std::string why;
    // The copy is taken only when the file is there, so a missing file goes straight to the
    // delete. A failed copy stops everything before the delete.
    if (backup && FileExists(access) && !backup->BackUpFile(path, &why)) return NotBackedUp(why);
    return DeletedOrScheduled(DeleteFileAlways(access), ScheduleDeletionAtRestart, access);
}

RemovalOutcome RemoveFolder(const SafetyGuard& guard, const std::string& path, RemovalBackup* backup) {
    const SafetyVerdict verdict = guard.CheckFolder(path);
    if (!verdict.allowed) return Refused(verdict);
    const std::string access = AccessPathOf(path);
    std::string why;
    if (backup && DirectoryExists(access) && !backup->BackUpFolder(path, &why)) return NotBackedUp(why);
    return DeletedOrScheduled(DeleteFolderTree(access), ScheduleTreeDeletionAtRestart, access);
}

RemovalOutcome RemoveRegistryItem(const SafetyGuard& guard, const std::string& text, RegistryView view,
                                  RemovalBackup* backup) {
    RegistryItem item;
    // A malformed item fails before the guard is asked, so it ends as kFailed with an empty reason
    // rather than as kRefused.
    if (!ParseRegistryItem(text, item)) return Outcome(RemovalResult::kFailed);
    const SafetyVerdict verdict = guard.CheckRegistryItem(text);
    if (!verdict.allowed) return Refused(verdict);
    std::string why;
    // The copy is made in the same view as the deletion, so it holds the key that goes.
    if (backup && !backup->BackUpRegistryItem(text, view, &why)) return NotBackedUp(why);
    bool partly = false;
    // partly is only read when the deletion is not complete: some of a key went gives kPartial,
    // nothing went gives kFailed.
    if (DeleteRegistryItem(text, view, &partly)) return Outcome(RemovalResult::kRemoved);
    return Outcome(partly ? RemovalResult::kPartial : RemovalResult::kFailed);
}

std::string ServiceTraceText(const ServiceEntry& service) { return service.name + " (" + service.image_path + ")"; }

RemovalOutcome RemoveService(const SafetyGuard& guard, const ServiceEntry& service, RemovalBackup* backup) {
    const SafetyVerdict verdict = guard.CheckFile(service.image_file);
    if (!verdict.allowed) return Refused(verdict);
    std::string why;
    // The service's key is copied in the default view before the service is stopped or deleted; a
    // failed copy leaves the service untouched.
    const std::string key = "HKLM|SYSTEM\\CurrentControlSet\\Services\\" + service.name;
    if (backup && !backup->BackUpRegistryItem(key, RegistryView::kDefault, &why)) return NotBackedUp(why);
    std::string stop_failure;
    const bool stopped = StopServiceNamed(service.name, kServiceStopTimeoutMs, &stop_failure);
    // Failing to stop does not prevent the deletion; only a failed delete ends as kFailed,
    // carrying the delete's reason.
    if (!DeleteServiceNamed(service.name, &why)) return {RemovalResult::kFailed, why};
    // A service that was deleted but did not stop is reported kScheduled, with the stop failure as
    // its reason.
    return stopped ? Outcome(RemovalResult::kRemoved) : RemovalOutcome{RemovalResult::kScheduled, stop_failure};
}

std::vector<ProcessEnding> EndProcesses(const SafetyGuard& guard, const std::string& name) {
    std::vector<ProcessEnding> endings;
    // Each instance is judged by its own image path, so instances of one name can be ended and
    // refused in the same call.
    for (const RunningProcess& process : RunningProcessesNamed(name)) {
        const SafetyVerdict verdict = guard.CheckProcess(name, process.image_path);
        endings.push_back({process.id, process.image_path,
                           verdict.allowed ? Done(EndProcessById(process.id)) : Refused(verdict)});
    }
    return endings;
}
