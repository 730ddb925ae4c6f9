/*
 * Carries out a batch uninstall in two workers. The first prepares the chosen programs, runs their
 * own uninstallers and looks for what they left; the second removes the chosen leftovers. Both
 * write into the shared BatchRun and hold a COM apartment for the whole of Execute. Each step that
 * needs signatures gets its own SignatureDatabase, opened lazily through the DatabaseOpener it
 * hands out and dropped when the step ends.
 */
#include "batch_workers.h"

#include <memory>
#include <stdexcept>

#include "tqx.h"
#include "win32/handles.h"

namespace {

// Computes the index from the element's address, so program must be an element of programs itself
// and not a copy.
int IndexOf(const std::vector<BatchProgram>& programs, const BatchProgram& program) {
    return static_cast<int>(&program - programs.data());
}

// A database of its own for the signature analysis, opened the first time it is needed: the
// window's engine stays free for the window, and this thread serves the session's workers while it
// waits for them.
class SignatureDatabase {
public:
    explicit SignatureDatabase(const TQX& engine) : engine_(engine) {}
    DatabaseOpener Opener() {
        // The first call creates the session, copies the engine's BackupRoot into it and opens it;
        // a failed open throws a runtime_error naming the package file. Later calls return the
        // same session.
        return [this]() -> EngineSession& {
            if (!database_) {
                database_ = std::make_unique<EngineSession>(engine_.PackageFile, "kestrune-batch");
                database_->Engine().BackupRoot = engine_.BackupRoot;
                if (!database_->Open()) throw std::runtime_error("找不到特征库: " + engine_.PackageFile);
            }
            return *database_;
        };
    }

private:
    const TQX& engine_;
    std::unique_ptr<EngineSession> database_;
};

}  // namespace

// Collects one log line for each program whose own uninstaller ran but did not uninstall; programs
// whose uninstaller was not run are skipped. With none, the empty result tells the caller there is
// nothing to ask.
std::string ForceQuestion(const std::vector<BatchProgram>& programs) {
    std::string failed;
    for (const BatchProgram& program : programs)
        if (program.own_ran && !program.own.Uninstalled()) failed += program.own.log_line + "\n";
    if (failed.empty()) return "";
    return "以下软件的卸载程序未能完成:\n" + failed +
           "是否仍然查找这些软件的残留项目? (查找到的项目将在报告中列出, 由您确认后才会清除)";
}

BatchUninstallWorker::BatchUninstallWorker(TQX& engine, BatchRun& run)
    : TQXWorkerThread(engine, engine.Uninstalling, RegistryView::kDefault), run_(run) {}

void BatchUninstallWorker::Execute() {
    ComApartment com;  // shortcuts and scheduled tasks are COM objects
    // The outputs of an earlier run are cleared, so they hold only this batch's results.
    run_.found.clear();
    run_.signatures.clear();
    const Step steps[] = {
        {"正在读取所选软件的安装信息,请耐心等待......",
         [&] {
             std::string error;
             // A failure throws, which ends the run in RunSteps before any uninstaller starts.
             if (!PrepareBatch(run_.ids, run_.listed, &run_.programs, &error))
                 throw std::runtime_error("所选软件不在已安装程序的列表中: " + error);
         }},
        {"正在运行所选软件的卸载程序,请耐心等待......",
         [&] {
             const auto started = [&](const BatchProgram& program) {
                 if (OnProgramStarted) OnProgramStarted(IndexOf(run_.programs, program));
             };
             const auto ended = [&](const BatchProgram& program) {
                 if (OnProgramEnded) OnProgramEnded(IndexOf(run_.programs, program));
             };
             // The user is asked only when some uninstaller failed, the run is not already forced
             // and a callback is set. Force turns on only for a non-empty question answered yes.
             if (!RunOwnUninstallers(run_.programs, run_.options, started, ended) && !run_.options.force && AskForce) {
                 const std::string question = ForceQuestion(run_.programs);
                 run_.options.force = !question.empty() && AskForce(question.c_str());
             }
         }},
        {"正在查找所选软件的残留项目,请耐心等待......",
         [&] {
             // Opened at most once within this step, closed when the step ends, and shared by
             // every program analysed here.
             SignatureDatabase database(engine_);
             run_.signatures = AnalyzeKnownPrograms(run_.programs, run_.options.force, database.Opener());
             run_.found = FindBatchLeftovers(run_.programs, run_.options.force);
             // The leftovers and the signature results are both passed to DropSignatureFinds,
             // which takes run_.found by reference.
             DropSignatureFinds(run_.found, run_.signatures);
         }},
    };
    RunSteps(steps, "所选软件的卸载程序已运行完毕, 残留项目已查找完毕.");
}

BatchCleanupWorker::BatchCleanupWorker(TQX& engine, BatchRun& run, KnownFindChoice chosen_finds,
                                       LeftoverChoice chosen, std::string backup_root)
    : TQXWorkerThread(engine, engine.Uninstalling, RegistryView::kDefault),
      run_(run),
      chosen_finds_(std::move(chosen_finds)),
      chosen_(std::move(chosen)),
      backup_root_(std::move(backup_root)) {}

void BatchCleanupWorker::Execute() {
    ComApartment com;  // shortcuts and scheduled tasks are COM objects
    // The tally and the backups start empty for this removal.
    run_.tally = LeftoverTally();
    run_.backups.clear();
    // Maps a program id to its index in run_.found; an empty id, or one not found, gives -1, the
    // batch's own lines. The loop does not stop at a match, so with repeated ids the last one
    // wins.
    const auto log = [&](const std::string& id, const std::string& line) {
        if (!OnLog) return;
        int program = -1;
        for (size_t index = 0; index < run_.found.size(); ++index)
            if (!id.empty() && run_.found[index].program.id == id) program = static_cast<int>(index);
        OnLog(program, line.c_str());
    };
    // One restore point object is shared by both removals below.
    RestorePointOnce restore_point("Kestrune: 卸载程序残留");
    const Step steps[] = {
        {"正在清除所选软件的残留项目,请耐心等待......",
         [&] {
             SignatureDatabase database(engine_);
             // Signature finds are removed first, then the batch's other leftovers. Both tallies
             // add into run_.tally, and both removals append to run_.backups.
             run_.tally += CleanKnownPrograms(run_.programs, run_.signatures, chosen_finds_, database.Opener(),
                                              restore_point, log, run_.backups);
             run_.tally += RemoveBatchLeftovers(run_.found, chosen_, backup_root_, restore_point, log, run_.backups);
         }},
    };
    RunSteps(steps, "所选软件的残留项目已清除完毕.");
}
