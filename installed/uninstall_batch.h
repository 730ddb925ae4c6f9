// Several installed programs removed in one go: their own uninstallers one after another (never
// two at once, so Windows Installer's never collide), then the leftovers of all of them in one
// walk, then their removal after a restore point, one backup per program. The console and the
// window both run a batch through these steps.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "installed_programs.h"
#include "leftover.h"
#include "leftover_cleanup.h"
#include "own_uninstaller.h"
#include "restore_point.h"

struct BatchOptions {
    bool quiet = false;     // the uninstallers' quiet forms
    bool skip_own = false;  // no own uninstaller runs: the leftovers are looked for at once
    bool force = false;     // a program whose own uninstaller failed is scanned all the same
    unsigned long timeout_seconds = 3600;
};

struct BatchProgram {
    LeftoverTarget target;  // taken before its uninstaller ran
    bool own_ran = false;
    OwnUninstallRun own;  // what its own uninstaller did, when own_ran

    // Its leftovers may be looked for: its uninstaller did its work (or was not run), or the
    // user forces it.
    bool ToScan(bool force) const { return !own_ran || own.Uninstalled() || force; }
};

// Every program named by ids, as the machine registers it now. False, with error naming the id,
// when one is not registered.
bool PrepareBatch(const std::vector<std::string>& ids, const InstalledPrograms& installed,
                  std::vector<BatchProgram>* batch, std::string* error);

// Runs the own uninstallers in order; a failure does not stop the rest. before is told as each
// begins, after as it ends (either may be empty). True when every one uninstalled its program.
bool RunOwnUninstallers(std::vector<BatchProgram>& batch, const BatchOptions& options,
                        const std::function<void(const BatchProgram&)>& before,
                        const std::function<void(const BatchProgram&)>& after);

// The leftovers of every program to scan (BatchProgram::ToScan), found in one walk.
std::vector<ProgramLeftovers> FindBatchLeftovers(const std::vector<BatchProgram>& batch, bool force);

// Lines of a batch's clean-up: the program's id, or empty for the batch's own lines.
using BatchLogLine = std::function<void(const std::string& id, const std::string& line)>;

// The backup folder of each program by its id: one per program, whichever clean-ups went into it.
using BatchBackups = std::map<std::string, std::string>;

// When anything is chosen: the run's restore point (unless made already), then each program's
// chosen leftovers removed with its own backup, and a closing line with the totals. A program
// that has a backup in backups already (its signature clean-up's) adds to it; each new one is
// added to backups, for the undo.
LeftoverTally RemoveBatchLeftovers(const std::vector<ProgramLeftovers>& found, const LeftoverChoice& chosen,
                                   const std::string& backup_root, RestorePointOnce& restore_point,
                                   const BatchLogLine& log, BatchBackups& backups);
