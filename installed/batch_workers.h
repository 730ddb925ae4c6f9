// A batch of installed programs run for a front end on worker threads (worker_threads.h): the
// own uninstallers one after another and the leftover scan in one run, the removal of the chosen
// leftovers in another. Both are busy as a clean-up is, so the engine serves no other worker
// meanwhile. What they find and do is kept in a BatchRun that the front end reads once the run
// has ended.
#pragma once

#include <string>
#include <vector>

#include "known_programs.h"
#include "uninstall_batch.h"
#include "worker_threads.h"

struct BatchRun {
    std::vector<std::string> ids;  // the registrations chosen, in order
    // The registrations as the front end listed them: a program whose registration went since
    // is still run (its uninstaller counts it as gone) and scanned by what was read of it.
    InstalledPrograms listed;
    BatchOptions options;
    std::vector<BatchProgram> programs;    // one per id once the run has prepared them
    std::vector<ProgramLeftovers> found;   // the leftovers of the programs scanned
    // By program id: the signature analysis of each program scanned that the database knows.
    BatchSignatures signatures;
    LeftoverTally tally;                   // of the removal
    BatchBackups backups;                  // one per program the removal backed up
};

// A program of BatchRun::programs (its index) begins or ends its own uninstaller.
using BatchProgramCallback = void (*)(int program);
// A yes-or-no question for the user; true for yes.
using BatchQuestionCallback = bool (*)(const char* question);
// A line of the removal's log: program is the index in BatchRun::found, -1 for the batch's own lines.
using BatchLogCallback = void (*)(int program, const char* line);

class BatchUninstallWorker : public TQXWorkerThread {
public:
    BatchProgramCallback OnProgramStarted = nullptr;
    BatchProgramCallback OnProgramEnded = nullptr;
    // Asked when an own uninstaller did not finish and the run is not forced: whether the leftovers
    // of those programs are looked for all the same. Without it they are not.
    BatchQuestionCallback AskForce = nullptr;

    // run.ids, run.listed and run.options set; the rest is filled.
    BatchUninstallWorker(TQX& engine, BatchRun& run);

private:
    void Execute() override;
    BatchRun& run_;
};

class BatchCleanupWorker : public TQXWorkerThread {
public:
    BatchLogCallback OnLog = nullptr;

    // Removes the signature finds of run.signatures that chosen_finds takes and the leftovers of
    // run.found that chosen takes, each program's in one backup under backup_root.
    BatchCleanupWorker(TQX& engine, BatchRun& run, KnownFindChoice chosen_finds, LeftoverChoice chosen,
                       std::string backup_root);

private:
    void Execute() override;
    BatchRun& run_;
    const KnownFindChoice chosen_finds_;
    const LeftoverChoice chosen_;
    const std::string backup_root_;
};

// The question asked when own uninstallers did not finish: their programs and what happened.
// Empty when every program's uninstaller finished (or was not run).
std::string ForceQuestion(const std::vector<BatchProgram>& programs);
