#include "worker_launcher.h"

#include "tqx.h"
#include "win32/message_wait.h"

WorkerLauncher::WorkerLauncher(TQX& engine, HWND run_end_window, UINT run_end_message)
    : engine_(engine), run_end_window_(run_end_window), run_end_message_(run_end_message) {}

WorkerLauncher::~WorkerLauncher() { WaitForRunEnd(); }

LaunchResult WorkerLauncher::Launch(std::unique_ptr<TQXWorkerThread> worker) {
    if (engine_.Analyzing || engine_.Uninstalling) return LaunchResult::kBusy;
    // The last run has ended, so its thread calls nothing more; it may still be on its way out,
    // and its worker must outlive it.
    if (thread_.IsOpen()) WaitForSingleObject(thread_.Get(), INFINITE);
    worker_ = std::move(worker);
    worker_->busy_ = true;
    worker_->run_end_window_ = run_end_window_;
    worker_->run_end_message_ = run_end_message_;
    thread_.Reset(CreateThread(nullptr, 0, ThreadMain, worker_.get(), 0, nullptr));
    if (thread_.IsOpen()) return LaunchResult::kStarted;
    worker_->busy_ = false;
    worker_.reset();
    return LaunchResult::kNoThread;
}

void WorkerLauncher::WaitForRunEnd() {
    if (!thread_.IsOpen()) return;
    WaitDispatchingMessages(thread_.Get());
    thread_.Reset();
    worker_.reset();
}

DWORD WINAPI WorkerLauncher::ThreadMain(void* worker) {
    TQXWorkerThread& run = *static_cast<TQXWorkerThread*>(worker);
    try {
        run.Execute();
    } catch (...) {
        // The steps' errors are reported by the run itself; nothing may leave the thread.
    }
    const HWND window = run.run_end_window_;
    const UINT message = run.run_end_message_;
    run.busy_ = false;
    if (window) PostMessageA(window, message, 0, 0);
    return 0;
}
