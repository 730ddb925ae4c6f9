/*
 * Runs the analysis, the clean-up and the undoing of a clean-up as tables of steps, each a status
 * message and a piece of engine work, through the common RunSteps protocol. Each Execute builds
 * its table on the stack, with lambdas holding references to the engine and to its locals. It then
 * opens a RecordRun, so the database's records stay decoded for the span of RunSteps. Errors are
 * caught inside RunSteps, so the closing OnRunState(-1) also follows a failing step.
 */
#include "worker_threads.h"

#include <exception>

#include "main_thread_invoker.h"
#include "tqx.h"

namespace {

// A run decodes the database's records once and drops them when it ends, however it ends.
class RecordRun {
public:
    // Begins the engine's record run on construction and ends it on destruction, so the run ends
    // whether RunSteps returns normally or the scope is left by an exception.
    RecordRun(TQX& engine, const std::string& type) : engine_(engine) { engine_.BeginRecordRun(type); }
    ~RecordRun() { engine_.EndRecordRun(); }
    RecordRun(const RecordRun&) = delete;
    RecordRun& operator=(const RecordRun&) = delete;

private:
    TQX& engine_;
};

}  // namespace

TQXWorkerThread::TQXWorkerThread(TQX& engine, std::atomic<bool>& busy, RegistryView view)
    : engine_(engine), view_(view), busy_(busy) {}

// Progress is the integer share of kStepCount reached after each step. With 3 steps it reports 2,
// 4 and 7 (1*7/3, 2*7/3, 3*7/3); with 1 step it reports 7; with 7 steps it reports 1 to 7.
void TQXWorkerThread::RunSteps(const Step* steps, int count, const char* final_message) {
    const auto step = [this](int number, const char* text) {
        if (OnStep) OnStep(number, text);
    };
    if (OnRunState) OnRunState(0);
    try {
        for (int k = 0; k < count; ++k) {
            // Each step's message goes out before its work starts, and its progress after that
            // work. A step that throws skips the rest, its progress and the final message.
            step(-1, steps[k].message);
            if (steps[k].work) steps[k].work();
            step((k + 1) * kStepCount / count, nullptr);
        }
        step(-1, final_message);
    } catch (const std::exception& error) {
        // Any exception becomes exactly one OnRunError call; an exception of an unknown type gets
        // a fixed text.
        if (OnRunError) OnRunError(error.what());
    } catch (...) {
        if (OnRunError) OnRunError("Unknown error");
    }
    // Reached after success and after an error alike, since both handlers fall through to here.
    if (OnRunState) OnRunState(-1);
}

TQX_Thread_Analyzed::TQX_Thread_Analyzed(TQX& engine, const std::string& software_type, RegistryView view)
    : TQXWorkerThread(engine, engine.Analyzing, view), software_type_(software_type) {}

void TQX_Thread_Analyzed::Execute() {
    TQX& engine = engine_;
    const std::string& type = software_type_;
    const RegistryView view = view_;
    const Step steps[kStepCount] = {
        {"正在分析该软件在您系统中的进程信息(1/7),请耐心等待......",
         [&] {
             // The findings of the previous analysis are dropped first, so the seven steps fill
             // the lists afresh.
             engine.ClearFindings();
             engine.PrepareSafety(engine.SelectedIndex, type);
             engine.AnalyzeProcessRun(engine.SelectedIndex, type);
         }},
        {"正在分析该软件在您系统中的核心文件信息(2/7),请耐心等待......",
         [&] { engine.AnalyzeCoreFile(engine.SelectedIndex, type); }},
        {"正在分析该软件在您系统中的相关目录信息(3/7),请耐心等待......",
         [&] { engine.AnalyzeRelatedDir(engine.SelectedIndex, type); }},
        {"正在分析该软件在您系统中的驱动服务信息(4/7),请耐心等待......",
         [&] {
             engine.AnalyzeSysFile(engine.SelectedIndex, type);
             engine.AnalyzeServices();
         }},
        {"正在分析该软件在您系统中的组件注册表信息(5/7),请耐心等待......",
         [&] { engine.AnalyzeAXCLSID(engine.SelectedIndex, type, view); }},
        {"正在分析该软件在您系统中的注册表信息(6/7),请耐心等待......",
         [&] { engine.AnalyzeNewReg(engine.SelectedIndex, type, view); }},
        // The folder walk stays here; only the reading of the shortcuts, which are COM objects,
        // goes to the thread that initialised COM, which is the window's in Kestrune.
        {"正在分析该软件在您系统中的快捷方式信息(7/7),请耐心等待......",
         [&] {
             // The list is built here on the worker. read_shortcuts captures it by reference, so
             // it must stay alive until the read has been done, through the invoker or directly.
             const StringList shortcut_files = engine.ListShortcutFiles();
             const auto read_shortcuts = [&] { engine.AnalyzeShellLink(shortcut_files); };
             if (Invoker)
                 Invoker->Invoke(read_shortcuts);
             else
                 read_shortcuts();
         }},
    };
    // Opened after the table is built and before the first step. Its destructor runs after
    // RunSteps has returned, that is after OnRunState(-1).
    RecordRun records(engine, type);
    RunSteps(steps, "该软件所涉及的安装信息已分析完毕.");
}

TQX_Thread_Uninstall::TQX_Thread_Uninstall(TQX& engine, RegistryView view)
    : TQXWorkerThread(engine, engine.Uninstalling, view) {}

void TQX_Thread_Uninstall::Execute() {
    TQX& engine = engine_;
    const RegistryView view = view_;
    // The tally starts empty for each clean-up, so it counts only this run's removals.
    engine.Tally = TQX::CleanupTally();
    const Step steps[kStepCount] = {
        {"正在关闭该软件在您系统中的运行中进程(1/7),请耐心等待......",
         [&] {
             engine.PrepareSafety(engine.SelectedIndex, engine.SoftwareType);
             // The backup is begun in the first step and ended in the last, after the shortcuts,
             // so the removals of the steps in between fall inside it.
             engine.BeginBackup(engine.SelectedIndex, engine.SoftwareType);
             engine.CleanProcessRun();
         }},
        // A service is stopped and deleted before the driver file or program it loads.
        {"正在清除该软件在您系统中的驱动服务(2/7),请耐心等待......",
         [&] {
             engine.CleanServices();
             engine.CleanSysFile();
         }},
        {"正在清除该软件在您系统中的核心文件(3/7),请耐心等待......", [&] { engine.CleanCoreFile(); }},
        {"正在清除该软件在您系统中的组件注册表(4/7),请耐心等待......", [&] { engine.CleanAXCLSID(view); }},
        {"正在清除该软件在您系统中的注册表(5/7),请耐心等待......", [&] { engine.CleanNewReg(view); }},
        {"正在清除该软件在您系统中的相关目录(6/7),请耐心等待......", [&] { engine.CleanRelatedDir(); }},
        {"正在清除该软件在您系统中的快捷方式信息(7/7),请耐心等待......",
         [&] {
             engine.CleanShellLink();
             engine.EndBackup();
         }},
    };
    // Uses the engine's SoftwareType, the same type that PrepareSafety and BeginBackup are given
    // above.
    RecordRun records(engine, engine.SoftwareType);
    RunSteps(steps, "该软件所涉及的安装信息已清除完毕.");
}

TQX_Thread_Restore::TQX_Thread_Restore(TQX& engine, std::vector<std::string> backup_folders, RestoreCounts& counts)
    : TQXWorkerThread(engine, engine.Uninstalling, RegistryView::kDefault),
      backup_folders_(std::move(backup_folders)),
      counts_(counts) {}

void TQX_Thread_Restore::Execute() {
    TQX& engine = engine_;
    // Reset before the step, so after a failing restore it holds only the totals of the folders
    // summed before the failure.
    counts_ = RestoreCounts();
    const auto report = [&engine](const std::string& line) {
        if (engine.OnCleanInfo) engine.OnCleanInfo(line.c_str());
    };
    const Step steps[] = {
        {"正在撤销本次清除,请耐心等待......",
         [&] {
             for (const std::string& folder : backup_folders_) {
                 // A batch's backups, one per program: each restore's lines follow its folder.
                 if (backup_folders_.size() > 1) report("备份: " + folder);
                 const RestoreCounts counts = RestoreBackup(folder, false, report);
                 // The per-folder totals add up: restored/not restored counts of 3/0 and 2/1 give
                 // 5 and 1.
                 counts_.restored += counts.restored;
                 counts_.not_restored += counts.not_restored;
             }
         }},
    };
    // One step, so progress goes from 0 to kStepCount (1*7/1) at once.
    RunSteps(steps, "本次清除已撤销.");
}
