// A threaded run: the worker thread runs the update, so that a slow or silent server never holds
// up the window; what the user sees (events, boxes, dialogs) is handed to the window's thread
// through the invoker, and the end is reported there once the worker has ended.
#include "main_thread_invoker.h"
#include "online_update.h"
#include "update_folders.h"
#include "window_thread_host.h"

namespace update {

namespace {

constexpr char kWindowClass[] = "KestruneUpdateRun";
constexpr UINT kDoneMessage = WM_APP + 0x62;

}  // namespace

// Made and ended on the window's thread.
class TOnlineUpdate::RunThread {
public:
    explicit RunThread(TOnlineUpdate& client) : client_(client), host_(client.host_, invoker_) {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = WindowProc;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = kWindowClass;
        RegisterClassA(&window_class);  // fails harmlessly when already registered
        window_ = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  window_class.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // A run still under way is asked to stop; the hand-overs it sends meanwhile are answered
    // here, since the worker waits for each.
    ~RunThread() {
        if (thread_) {
            client_.Cancel();
            while (MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
                MSG message;
                PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
            CloseHandle(thread_);
        }
        if (window_) DestroyWindow(window_);
    }
    RunThread(const RunThread&) = delete;
    RunThread& operator=(const RunThread&) = delete;

    bool Start() {
        if (!window_) return false;
        thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
        return thread_ != nullptr;
    }
    UpdateHost& Host() { return host_; }
    void Invoke(const std::function<void()>& work) { invoker_.Invoke(work); }

private:
    static DWORD WINAPI ThreadMain(void* parameter) {
        auto* self = static_cast<RunThread*>(parameter);
        self->client_.RunReportingFailure();
        PostMessageA(self->window_, kDoneMessage, 0, 0);
        return 0;
    }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = reinterpret_cast<RunThread*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (!self || message != kDoneMessage) return DefWindowProcA(window, message, wparam, lparam);
        WaitForSingleObject(self->thread_, INFINITE);  // it posted this as its last act
        self->client_.ThreadDone();  // may end the program; touches nothing of this object after
        return 0;
    }

    TOnlineUpdate& client_;
    MainThreadInvoker invoker_;
    WindowThreadHost host_;
    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
};

// Here, where the run thread's type is complete.
TOnlineUpdate::TOnlineUpdate(UpdateHost& host) : host_(host) {}

TOnlineUpdate::~TOnlineUpdate() {
    thread_.reset();
    Disconnect();
}

UpdateHost& TOnlineUpdate::Host() { return thread_ ? thread_->Host() : host_; }

void TOnlineUpdate::OnWindowThread(const std::function<void()>& work) {
    if (thread_)
        thread_->Invoke(work);
    else
        work();
}

void TOnlineUpdate::StartThreadedUpdate() {
    if (busy_) return;
    thread_.reset();  // the previous run's thread has ended
    cancelled_ = false;
    busy_ = true;
    thread_.reset(new RunThread(*this));
    if (!thread_->Start()) {
        // No thread: the run happens here, and its end is reported all the same.
        thread_.reset();
        RunReportingFailure();
        ThreadDone();
    }
}

// On the window's thread. An error here is the run's too: reported, never thrown at the window.
void TOnlineUpdate::ThreadDone() {
    busy_ = false;
    try {
        if (OnThreadUpdateDone) OnThreadUpdateDone();
        Status(960, "", 0);
        if (RestartCondition()) {
            Status(961, "", 0);
            Restart();
        }
    } catch (const std::exception& error) {
        ReportFailure(error.what());
    } catch (...) {
        ReportFailure("unexpected error");
    }
}

}  // namespace update
