/*
 * Carries a batch of programs through passes that share one BatchProgram list. PrepareBatch takes
 * each program's leftover target before anything is removed, and RunOwnUninstallers runs the
 * uninstallers one at a time and records each run. FindBatchLeftovers then scans only the programs
 * their runs allow, and RemoveBatchLeftovers deletes the chosen items under one restore point. The
 * order matters: a target taken after its uninstaller had run could no longer see the registration
 * and files that the uninstaller removed.
 */
#include "uninstall_batch.h"

#include "leftover_scan.h"

bool PrepareBatch(const std::vector<std::string>& ids, const InstalledPrograms& installed,
                  std::vector<BatchProgram>* batch, std::string* error) {
    // The batch is cleared first; on an unknown id it keeps the programs before that id and error
    // names the id.
    batch->clear();
    for (const std::string& id : ids) {
        const InstalledProgram* program = FindInstalledProgram(installed, id);
        if (!program) {
            *error = "no installed program " + id;
            return false;
        }
        // Taken now: the own uninstaller takes the registration and the program files away.
        BatchProgram entry;
        entry.target = PrepareLeftoverTarget(*program);
        batch->push_back(std::move(entry));
    }
    return true;
}

bool RunOwnUninstallers(std::vector<BatchProgram>& batch, const BatchOptions& options,
                        const std::function<void(const BatchProgram&)>& before,
                        const std::function<void(const BatchProgram&)>& after) {
    bool all_uninstalled = true;
    // Skipping the uninstallers returns true without setting own_ran, so ToScan lets every program
    // be scanned.
    if (options.skip_own) return all_uninstalled;
    OwnUninstallOptions own;
    own.quiet = options.quiet;
    // stall_seconds keeps its default from OwnUninstallOptions.
    own.timeout_seconds = options.timeout_seconds;
    for (BatchProgram& program : batch) {
        if (before) before(program);
        program.own = RunOwnUninstaller(program.target.program, own);
        program.own_ran = true;
        // A failure only clears the result; the remaining uninstallers still run.
        all_uninstalled = all_uninstalled && program.own.Uninstalled();
        if (after) after(program);
    }
    return all_uninstalled;
}

std::vector<ProgramLeftovers> FindBatchLeftovers(const std::vector<BatchProgram>& batch, bool force) {
    std::vector<LeftoverTarget> targets;
    for (const BatchProgram& program : batch)
        if (program.ToScan(force)) targets.push_back(program.target);
    // With nothing to scan, the registrations are not read at all.
    if (targets.empty()) return {};
    // The registrations as they are after the uninstallers: the targets' own are left out by id.
    return FindLeftovers(targets, ReadInstalledPrograms());
}

LeftoverTally RemoveBatchLeftovers(const std::vector<ProgramLeftovers>& found, const LeftoverChoice& chosen,
                                   const std::string& backup_root, RestorePointOnce& restore_point,
                                   const BatchLogLine& log, BatchBackups& backups) {
    LeftoverTally total;
    bool any_chosen = false;
    // Refused items never count, and when nothing is chosen no restore point is asked for and no
    // line is logged.
    for (const ProgramLeftovers& leftovers : found)
        for (const Leftover& leftover : leftovers.items) any_chosen = any_chosen || (!leftover.refused && chosen(leftover));
    if (!any_chosen) return total;

    // The restore point is asked for before any deletion, and its line is logged as a batch line.
    restore_point.BeforeDeleting([&](const std::string& line) { log("", line); });
    for (const ProgramLeftovers& leftovers : found) {
        // operator[] adds an empty entry for a program without a backup; it is erased again below
        // when no backup was made.
        std::string backup_folder = backups[leftovers.program.id];
        const LeftoverTally tally = RemoveLeftovers(
            leftovers, chosen, backup_root, [&](const std::string& line) { log(leftovers.program.id, line); },
            &backup_folder);
        if (backup_folder.empty())
            backups.erase(leftovers.program.id);
        else
            backups[leftovers.program.id] = backup_folder;
        total += tally;
    }
    log("", "残留清理: 已清除 " + std::to_string(total.removed) + " 项, 未能清除 " + std::to_string(total.not_removed) +
                " 项, 重启后删除 " + std::to_string(total.scheduled) + " 项");
    return total;
}
