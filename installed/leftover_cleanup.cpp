/*
 * Removes a program's chosen leftovers. RemoveLeftovers drops refused items and orders the rest so
 * that what depends on a thing goes before what holds it. It then refreshes a SafetyGuard for the
 * program, opens or reuses its CleanupBackup, and hands each item to Remove, which sends it to the
 * service, task, file, registry or folder removal by kind. Each outcome becomes one log line, also
 * noted in the backup, and counts once in the tally as removed, not removed or scheduled.
 */
#include "leftover_cleanup.h"

#include <algorithm>

#include "cleanup_backup.h"
#include "cleanup_log.h"
#include "machine_views.h"
#include "removal.h"
#include "safety_guard.h"
#include "scheduled_tasks.h"
#include "service_control.h"

namespace {

// Rank in the removal sequence: services and tasks 0, shortcuts 1, registry values and keys 2,
// components 3, files 4; folders get 5 after the switch.
int RemovalOrder(LeftoverKind kind) {
    switch (kind) {
        case LeftoverKind::kService:
        case LeftoverKind::kTask: return 0;
        case LeftoverKind::kShortcut: return 1;
        case LeftoverKind::kRegistry: return 2;
        case LeftoverKind::kComponent: return 3;
        case LeftoverKind::kFile: return 4;
        case LeftoverKind::kFolder: break;
    }
    return 5;
}

// Values before keys, and what lies deeper before what holds it.
bool RemovedBefore(const Leftover& a, const Leftover& b) {
    if (RemovalOrder(a.kind) != RemovalOrder(b.kind)) return RemovalOrder(a.kind) < RemovalOrder(b.kind);
    // Within one rank the longer item goes first, so "HKLM|SOFTWARE\A|Path" goes before
    // "HKLM|SOFTWARE\A" and "C:\A\B" before "C:\A". Items of equal length keep their scan order
    // through the stable sort.
    return a.item.size() > b.item.size();
}

// The service is looked up among those listed now; a service no longer listed counts as removed.
RemovalOutcome RemoveService(const SafetyGuard& guard, const std::string& name, RemovalBackup* backup) {
    for (const ServiceEntry& service : ListServices(nullptr))
        if (service.name == name) return RemoveService(guard, service, backup);
    return {RemovalResult::kRemoved, std::string()};
}

// A task goes only when the guard allows every program it starts; its definition file is kept in
// the backup first.
RemovalOutcome RemoveScheduledTask(const SafetyGuard& guard, const std::string& path, RemovalBackup* backup) {
    // Only the first task with this path is acted on, since the loop breaks after it; no matching
    // task counts as removed.
    for (const ScheduledTask& task : ListScheduledTasks()) {
        if (task.path != path) continue;
        // One program the guard refuses refuses the whole task, before anything is backed up or
        // deleted.
        for (const std::string& program : task.programs) {
            const SafetyVerdict verdict = guard.CheckFile(program);
            if (!verdict.allowed) return {RemovalResult::kRefused, verdict.reason};
        }
        std::string failure;
        const std::string file = ScheduledTaskFile(path);
        // The backup is skipped when none is given or the task has no definition file; a failed
        // backup stops the deletion.
        if (backup && !file.empty() && !backup->BackUpFile(file, &failure)) return {RemovalResult::kNotBackedUp, failure};
        if (!DeleteScheduledTask(path, &failure)) return {RemovalResult::kFailed, failure};
        break;
    }
    return {RemovalResult::kRemoved, std::string()};
}

// To the removal steps, shortcuts are files and components are registry items; folders fall
// through to RemoveFolder.
RemovalOutcome Remove(const SafetyGuard& guard, const Leftover& leftover, RemovalBackup* backup) {
    switch (leftover.kind) {
        case LeftoverKind::kService: return RemoveService(guard, leftover.item, backup);
        case LeftoverKind::kTask: return RemoveScheduledTask(guard, leftover.item, backup);
        case LeftoverKind::kShortcut:
        case LeftoverKind::kFile: return RemoveFile(guard, leftover.item, backup);
        case LeftoverKind::kRegistry:
        case LeftoverKind::kComponent: return RemoveRegistryItem(guard, leftover.item, MachineView(), backup);
        case LeftoverKind::kFolder: break;
    }
    return RemoveFolder(guard, leftover.item, backup);
}

struct LinePrefixes {
    const char* done;
    const char* failed;
};

// Each kind's pair of log prefixes, one for an item that went and one for an item that did not,
// both passed to CleanupOutcomeLine.
LinePrefixes PrefixesOf(LeftoverKind kind) {
    switch (kind) {
        case LeftoverKind::kService: return {"清理系统服务: ", "未能清理系统服务: "};
        case LeftoverKind::kTask: return {"清理计划任务: ", "未能清理计划任务: "};
        case LeftoverKind::kShortcut: return {"清理快捷方式:", "未能清理快捷方式:"};
        case LeftoverKind::kFile: return {"清理残留文件: ", "未能清理残留文件: "};
        case LeftoverKind::kRegistry: return {"清理注册表: ", "未能清理注册表: "};
        case LeftoverKind::kComponent: return {"清理组件注册表: ", "未能清理组件注册表: "};
        case LeftoverKind::kFolder: break;
    }
    return {"清理相关目录: ", "未能完全清理相关目录: "};
}

}  // namespace

// Confidence orders kLow < kMedium < kHigh, so asking for kMedium takes medium and high leftovers.
// A refused leftover is taken at no level.
bool IsSelected(const Leftover& leftover, Confidence level) { return !leftover.refused && leftover.Level() >= level; }

LeftoverChoice AtLevel(Confidence level) {
    return [level](const Leftover& leftover) { return IsSelected(leftover, level); };
}

LeftoverTally RemoveLeftovers(const ProgramLeftovers& leftovers, const LeftoverChoice& chosen,
                              const std::string& backup_root, const CleanupLogLine& log, std::string* backup_folder) {
    LeftoverTally tally;
    std::vector<Leftover> selected;
    // The refused check is repeated here, so a choice that returns true for a refused item still
    // cannot remove it.
    for (const Leftover& leftover : leftovers.items)
        if (!leftover.refused && chosen(leftover)) selected.push_back(leftover);
    // With nothing chosen, no guard is refreshed and no backup is opened, and backup_folder is
    // left as it came in.
    if (selected.empty()) return tally;
    std::stable_sort(selected.begin(), selected.end(), RemovedBefore);

    // The guard reads the machine afresh at the last moment: what the scan allowed may have
    // become another program's since.
    SafetyGuard guard;
    const std::string& name = leftovers.program.name;
    guard.RefreshForRegistration(name, leftovers.own_names);
    // An empty existing folder makes CleanupBackup start a new one under backup_root. A signature
    // clean-up's folder makes this run add to it. The folder in use is written back so the caller
    // can pass it on.
    CleanupBackup backup(backup_root, name, backup_folder ? *backup_folder : std::string());
    if (backup_folder) *backup_folder = backup.Folder();
    // A backup folder that could not be created is reported once, before any item; the loop still
    // visits every item, so each gets its line.
    if (!backup.Failure().empty()) log("无法创建备份目录, 本次不删除任何文件或注册表项: " + backup.Failure());

    for (const Leftover& leftover : selected) {
        const RemovalOutcome outcome = Remove(guard, leftover, &backup);
        const LinePrefixes prefixes = PrefixesOf(leftover.kind);
        const std::string line = CleanupOutcomeLine(prefixes.done, prefixes.failed, outcome, leftover.item);
        // The same line goes into the backup's record and to the caller's log.
        backup.NoteOutcome(line);
        log(line);
        // Scheduled outcomes are counted apart and the rest split by Removed(), so each item adds
        // exactly one to the tally.
        if (outcome.result == RemovalResult::kScheduled)
            ++tally.scheduled;
        else
            (outcome.Removed() ? tally.removed : tally.not_removed)++;
    }
    std::string failure;
    // A failure to write the backup's list is only logged; the tally is returned unchanged.
    if (!backup.Finish(&failure)) log("未能写入备份清单: " + failure);
    return tally;
}
