#include "batch_workers.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "text_rules.h"
#include "tqx.h"
#include "win32/handles.h"

namespace {

int IndexOf(const std::vector<BatchProgram>& programs, const BatchProgram& program) {
    return static_cast<int>(&program - programs.data());
}

// A database of its own for the signature analysis: the window's engine stays free for the
// window, and this thread serves the session's workers while it waits for them.
std::unique_ptr<EngineSession> OpenSignatureDatabase(const TQX& engine) {
    auto database = std::make_unique<EngineSession>(engine.PackageFile, "kestrune-batch");
    database->Engine().BackupRoot = engine.BackupRoot;
    if (!database->Open()) throw std::runtime_error("找不到特征库: " + engine.PackageFile);
    return database;
}

// A leftover that a certain signature find names already is listed once, as that find.
void DropSignatureFinds(ProgramLeftovers& leftovers, const KnownProgramAnalysis& analysis) {
    std::vector<std::string> named;
    for (const KnownFind& find : analysis.finds) named.push_back(UpperCased(find.finding.item));
    std::vector<Leftover>& items = leftovers.items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const Leftover& leftover) {
                                   return std::find(named.begin(), named.end(), UpperCased(leftover.item)) !=
                                          named.end();
                               }),
                items.end());
}

void AddTally(LeftoverTally& total, const LeftoverTally& more) {
    total.removed += more.removed;
    total.not_removed += more.not_removed;
    total.scheduled += more.scheduled;
}

}  // namespace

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
    run_.found.clear();
    const Step steps[] = {
        {"正在读取所选软件的安装信息,请耐心等待......",
         [&] {
             std::string error;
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
             if (!RunOwnUninstallers(run_.programs, run_.options, started, ended) && !run_.options.force && AskForce) {
                 const std::string question = ForceQuestion(run_.programs);
                 run_.options.force = !question.empty() && AskForce(question.c_str());
             }
         }},
        {"正在查找所选软件的残留项目,请耐心等待......",
         [&] {
             AnalyzeKnownPrograms();
             run_.found = FindBatchLeftovers(run_.programs, run_.options.force);
             for (ProgramLeftovers& leftovers : run_.found) {
                 const auto analysis = run_.signatures.find(leftovers.program.id);
                 if (analysis != run_.signatures.end()) DropSignatureFinds(leftovers, analysis->second);
             }
         }},
    };
    RunSteps(steps, "所选软件的卸载程序已运行完毕, 残留项目已查找完毕.");
}

void BatchUninstallWorker::AnalyzeKnownPrograms() {
    run_.signatures.clear();
    std::unique_ptr<EngineSession> database;
    for (const BatchProgram& program : run_.programs) {
        if (program.target.program.catalogue_key.empty() || !program.ToScan(run_.options.force)) continue;
        if (!database) database = OpenSignatureDatabase(engine_);
        KnownProgramAnalysis analysis = KnownProgramCleanup(*database).Analyze(program.target);
        if (!analysis.error.empty())
            throw std::runtime_error(program.target.program.name + " 的特征库分析失败: " + analysis.error);
        run_.signatures[program.target.program.id] = std::move(analysis);
    }
}

BatchCleanupWorker::BatchCleanupWorker(TQX& engine, BatchRun& run, KnownFindChoice chosen_finds,
                                       LeftoverChoice chosen, std::string backup_root)
    : TQXWorkerThread(engine, engine.Uninstalling, RegistryView::kDefault),
      run_(run),
      chosen_finds_(std::move(chosen_finds)),
      chosen_(std::move(chosen)),
      backup_root_(std::move(backup_root)) {}

void BatchCleanupWorker::CleanKnownPrograms(RestorePointOnce& restore_point, const BatchLogLine& log) {
    std::unique_ptr<EngineSession> database;
    for (const BatchProgram& program : run_.programs) {
        const std::string& id = program.target.program.id;
        const auto shown = run_.signatures.find(id);
        if (shown == run_.signatures.end()) continue;
        const std::vector<KnownFind>& finds = shown->second.finds;
        if (std::none_of(finds.begin(), finds.end(),
                         [&](const KnownFind& find) { return find.Removable() && chosen_finds_(find); }))
            continue;
        if (!database) database = OpenSignatureDatabase(engine_);
        KnownProgramCleanup known(*database);
        // The engine cleans what its last analysis found: the program is analysed again, and what
        // the user chose in the report is taken from that.
        const KnownProgramAnalysis now = known.Analyze(program.target);
        if (!now.error.empty())
            throw std::runtime_error(program.target.program.name + " 的特征库分析失败: " + now.error);
        restore_point.BeforeDeleting([&](const std::string& line) { log("", line); });
        const KnownProgramClean clean =
            known.Clean(now, chosen_finds_, [&](const std::string& line) { log(id, line); });
        if (!clean.error.empty())
            throw std::runtime_error(program.target.program.name + " 的特征库清理失败: " + clean.error);
        if (!clean.backup_folder.empty()) run_.backups[id] = clean.backup_folder;
        AddTally(run_.tally, clean.tally);
    }
}

void BatchCleanupWorker::Execute() {
    ComApartment com;  // shortcuts and scheduled tasks are COM objects
    run_.tally = LeftoverTally();
    run_.backups.clear();
    const auto log = [&](const std::string& id, const std::string& line) {
        if (!OnLog) return;
        int program = -1;
        for (size_t index = 0; index < run_.found.size(); ++index)
            if (!id.empty() && run_.found[index].program.id == id) program = static_cast<int>(index);
        OnLog(program, line.c_str());
    };
    RestorePointOnce restore_point("Kestrune: 卸载程序残留");
    const Step steps[] = {
        {"正在清除所选软件的残留项目,请耐心等待......",
         [&] {
             CleanKnownPrograms(restore_point, log);
             AddTally(run_.tally, RemoveBatchLeftovers(run_.found, chosen_, backup_root_, restore_point, log,
                                                       run_.backups));
         }},
    };
    RunSteps(steps, "所选软件的残留项目已清除完毕.");
}
