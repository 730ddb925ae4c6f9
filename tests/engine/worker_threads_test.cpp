/*
 * Runs the analysis and cleanup workers end to end through WorkerLauncher and checks the events
 * they report. Connected wires each worker's step, state and error slots to functions that append
 * text to g_events. Protocol builds the event list a complete run must produce, and each test
 * compares one against the other. The engine's Analyzing and Uninstalling flags are checked around
 * each run. Analysis runs get a MainThreadInvoker so their shortcut step runs on the test's
 * thread, which must serve messages while it waits.
 */
#include <windows.h>
#include <objbase.h>

#include <memory>

#include "check.h"
#include "cleanup_selection.h"
#include "engine_fixture.h"
#include "scratch_folder.h"
#include "file_system.h"
#include "main_thread_invoker.h"
#include "text_rules.h"
#include "worker_launcher.h"

namespace {

// Shared by every test here: each run clears it first, and the three slot functions below append
// to it in the order the worker reports.
StringList g_events;

void OnStep(int step, const char* text) {
    // A step with text is recorded as "step N text", one without as "step N"; Protocol relies on
    // both forms.
    g_events.push_back(text ? "step " + std::to_string(step) + " " + text : "step " + std::to_string(step));
}
void OnRunState(int state) { g_events.push_back("state " + std::to_string(state)); }
void OnRunError(const char* message) { g_events.push_back(std::string("error ") + message); }

template <typename Worker>
std::unique_ptr<Worker> Connected(std::unique_ptr<Worker> worker) {
    worker->OnStep = OnStep;
    worker->OnRunState = OnRunState;
    worker->OnRunError = OnRunError;
    return worker;
}

// Launches the worker and waits for the end of its run, serving this thread's messages
// meanwhile, as qxcli does.
void RunToTheEnd(std::unique_ptr<TQXWorkerThread> worker, TQX& engine) {
    g_events.clear();
    WorkerLauncher launcher(engine);
    CHECK_EQ(launcher.Launch(std::move(worker)), LaunchResult::kStarted);
    launcher.WaitForRunEnd();
}

// Expected events: "state 0", then for each step its announcement as step -1 with its message
// followed by the bare step number counting from 1, then the final message as step -1 and "state
// -1". For seven steps that makes 1 + 14 + 2 = 17 events.
StringList Protocol(const char* const messages[TQXWorkerThread::kStepCount], const char* final_message) {
    StringList events = {"state 0"};
    for (int k = 0; k < TQXWorkerThread::kStepCount; ++k) {
        events.push_back("step -1 " + std::string(messages[k]));
        events.push_back("step " + std::to_string(k + 1));
    }
    events.push_back("step -1 " + std::string(final_message));
    events.push_back("state -1");
    return events;
}

// The order of these messages is the order in which the analysis worker must announce its steps.
const char* const kAnalysisMessages[TQXWorkerThread::kStepCount] = {
    "正在分析该软件在您系统中的进程信息(1/7),请耐心等待......",
    "正在分析该软件在您系统中的核心文件信息(2/7),请耐心等待......",
    "正在分析该软件在您系统中的相关目录信息(3/7),请耐心等待......",
    "正在分析该软件在您系统中的驱动服务信息(4/7),请耐心等待......",
    "正在分析该软件在您系统中的组件注册表信息(5/7),请耐心等待......",
    "正在分析该软件在您系统中的注册表信息(6/7),请耐心等待......",
    "正在分析该软件在您系统中的快捷方式信息(7/7),请耐心等待......",
};

// Cleanup runs in its own order, not the analysis order: running processes are closed first and
// related directories come sixth, after the registry.
const char* const kCleanupMessages[TQXWorkerThread::kStepCount] = {
    "正在关闭该软件在您系统中的运行中进程(1/7),请耐心等待......",
    "正在清除该软件在您系统中的驱动服务(2/7),请耐心等待......",
    "正在清除该软件在您系统中的核心文件(3/7),请耐心等待......",
    "正在清除该软件在您系统中的组件注册表(4/7),请耐心等待......",
    "正在清除该软件在您系统中的注册表(5/7),请耐心等待......",
    "正在清除该软件在您系统中的相关目录(6/7),请耐心等待......",
    "正在清除该软件在您系统中的快捷方式信息(7/7),请耐心等待......",
};

}  // namespace

TEST(AnalysisWorkerRunsTheProtocolAndHandsShortcutsToThisThread) {
    // The inner block destroys the fixture and the invoker before CoUninitialize, while COM is
    // still set up on this thread for the shortcut step.
    CHECK(SUCCEEDED(CoInitialize(nullptr)));
    {
        EngineFixture f;
        f.ConnectAllSlots();
        MainThreadInvoker invoker;
        ScratchFolder users("C:\\Users", "KestruneWorkerTest");
        const std::string program = users.Path() + "\\WorkerApp";
        CreateDirectories(program);
        ::WriteFile(program + "\\inside.lnk", "x");  // a shortcut inside the program's folder
        // Records one program whose FL category names WorkerApp; index 0 below selects it.
        f.WriteProgram({{"FL", {"WorkerApp"}}});
        f.engine.SelectedIndex = 0;
        CleanupSelection earlier_run;
        // Preloads the directory list, so exactly one entry afterwards shows the analysis replaced
        // earlier results instead of adding to them.
        earlier_run.related_dirs = FoundItems({"left over from an earlier run"});
        FillCleanupLists(f.engine, earlier_run);

        auto worker = Connected(std::make_unique<TQX_Thread_Analyzed>(f.engine, "SW", RegistryView::kDefault));
        // The invoker lets the worker hand its shortcut step to this thread, which RunToTheEnd
        // serves while waiting; the thread-id checks below depend on it.
        worker->Invoker = &invoker;
        RunToTheEnd(std::move(worker), f.engine);

        CHECK_EQ(g_events, Protocol(kAnalysisMessages, "该软件所涉及的安装信息已分析完毕."));
        // The walk gives the folder as the file system spells it ("users" under Wine).
        const StringList folders = ItemsOf(f.engine.WorkLists().DirList);
        CHECK_EQ(folders.size(), 1u);
        // Guards the index, so a wrong count fails only the check above instead of reading from an
        // empty list.
        const std::string found = folders.empty() ? "" : folders[0];
        CHECK_EQ(UpperCased(found), UpperCased(program));
        CHECK_EQ(Slots().texts["shortcut"], StringList{program + "\\inside.lnk"});  // searched from "Users\"
        // Shell links are COM objects: the step ran here, the folder walk on the worker.
        CHECK_EQ(Slots().threads["shortcut"], GetCurrentThreadId());
        CHECK(Slots().threads["dir"] != GetCurrentThreadId());
        CHECK(!f.engine.Analyzing);
    }
    CoUninitialize();
}

TEST(AStepThatFailsStillEndsTheRun) {
    EngineFixture f;
    f.ConnectAllSlots();
    f.WriteProgram({{"CF", {"C:\\a.dll"}}});
    // A damaged line in the core-file category: step 2 raises a decoding error.
    ::WriteFile(JoinPath(f.engine.WorkDir, "SID_SW_CF.hdb.UPhdb"), "NOT HEX\r\n");
    f.engine.SelectedIndex = 0;
    RunToTheEnd(Connected(std::make_unique<TQX_Thread_Analyzed>(f.engine, "SW", RegistryView::kDefault)), f.engine);
    // The run stops at the failing step: step 2 is announced but never reported done. The error
    // names 0xNO, taken from the damaged line's first two characters. State -1 still closes the
    // run, with no final message.
    CHECK_EQ(g_events, (StringList{"state 0", "step -1 " + std::string(kAnalysisMessages[0]), "step 1",
                                   "step -1 " + std::string(kAnalysisMessages[1]),
                                   "error '0xNO' is not a valid integer value", "state -1"}));
    CHECK(!f.engine.Analyzing);
}

TEST(CleanupWorkerRunsAllSevenStepsEvenWithNothingToDo) {
    EngineFixture f;
    f.ConnectAllSlots();
    // No program is written or selected here, yet the cleanup still announces every step and sends
    // nothing to the clean slot.
    RunToTheEnd(Connected(std::make_unique<TQX_Thread_Uninstall>(f.engine, RegistryView::kDefault)), f.engine);
    CHECK_EQ(g_events, Protocol(kCleanupMessages, "该软件所涉及的安装信息已清除完毕."));
    CHECK(Slots().texts["clean"].empty());
    CHECK(!f.engine.Uninstalling);
}

// A window given to the launcher learns of each run's end from one posted message, the busy flag
// already down when it comes.
TEST(TheLaunchersWindowIsToldOfEachRunsEndOnceTheFlagIsDown) {
    EngineFixture f;
    f.ConnectAllSlots();
    constexpr UINT kRunEnd = WM_APP + 7;
    // A message-only STATIC window is enough to receive the posted run-end message; it is never
    // shown.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    CHECK(window != nullptr);
    WorkerLauncher launcher(f.engine, window, kRunEnd);
    // Two runs on the same launcher show that it can be reused and that it tells the window once
    // per run.
    for (int run = 0; run < 2; ++run) {
        g_events.clear();
        CHECK_EQ(launcher.Launch(Connected(std::make_unique<TQX_Thread_Uninstall>(f.engine, RegistryView::kDefault))),
                 LaunchResult::kStarted);
        int told = 0;
        bool busy_when_told = false;
        const DWORD begin = GetTickCount();
        // Waits at most a minute, and the unsigned difference of tick counts stays right across
        // the counter's wraparound. Each pass sleeps up to a second until any input arrives, then
        // drains and dispatches the whole queue.
        while (!told && GetTickCount() - begin < 60000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.hwnd == window && message.message == kRunEnd) {
                    ++told;
                    // Read at the moment the message is taken, so it shows whether the flag was
                    // already down when the window was told.
                    busy_when_told = f.engine.Uninstalling;
                }
                DispatchMessageA(&message);
            }
        }
        CHECK_EQ(told, 1);
        CHECK(!busy_when_told);
        CHECK(!g_events.empty() && g_events.back() == "state -1");
        // Joins the run before the queue is checked again for a second run-end message.
        launcher.WaitForRunEnd();
        MSG again;
        CHECK(!PeekMessageA(&again, window, kRunEnd, kRunEnd, PM_REMOVE));  // once per run
    }
    DestroyWindow(window);
}

TEST(OneRunAtATimeWithItsFlagUpFromTheLaunch) {
    CHECK(SUCCEEDED(CoInitialize(nullptr)));
    {
        EngineFixture f;
        f.ConnectAllSlots();
        f.WriteProgram({});
        f.engine.SelectedIndex = 0;
        g_events.clear();
        // The analysis hands its shortcut step to this thread, so it cannot end before this
        // thread serves its messages in WaitForRunEnd.
        MainThreadInvoker invoker;
        WorkerLauncher launcher(f.engine);
        auto analysis = Connected(std::make_unique<TQX_Thread_Analyzed>(f.engine, "SW", RegistryView::kDefault));
        analysis->Invoker = &invoker;
        CHECK_EQ(launcher.Launch(std::move(analysis)), LaunchResult::kStarted);
        // The flag is up as soon as Launch returns, before the run can have ended, since it waits
        // on this thread.
        CHECK(f.engine.Analyzing);

        // A second start is refused, whatever its kind and launcher, and calls nothing.
        WorkerLauncher other_launcher(f.engine);
        CHECK_EQ(launcher.Launch(Connected(std::make_unique<TQX_Thread_Uninstall>(f.engine, RegistryView::kDefault))),
                 LaunchResult::kBusy);
        CHECK_EQ(other_launcher.Launch(
                     Connected(std::make_unique<TQX_Thread_Analyzed>(f.engine, "SW", RegistryView::kDefault))),
                 LaunchResult::kBusy);
        // The refused cleanup start must not have raised its flag.
        CHECK(!f.engine.Uninstalling);

        // Serves the analysis's shortcut step, which the worker waits on, until the run ends.
        launcher.WaitForRunEnd();
        CHECK(!f.engine.Analyzing);
        CHECK_EQ(g_events, Protocol(kAnalysisMessages, "该软件所涉及的安装信息已分析完毕."));

        // Once the run has ended the next one starts, its own flag up at once.
        g_events.clear();
        CHECK_EQ(launcher.Launch(Connected(std::make_unique<TQX_Thread_Uninstall>(f.engine, RegistryView::kDefault))),
                 LaunchResult::kStarted);
        CHECK(f.engine.Uninstalling);
        launcher.WaitForRunEnd();
        CHECK(!f.engine.Uninstalling);
        CHECK_EQ(g_events, Protocol(kCleanupMessages, "该软件所涉及的安装信息已清除完毕."));
    }
    CoUninitialize();
}
