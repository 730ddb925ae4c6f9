// Waiting for a kernel object on a thread that owns windows: its messages are dispatched meanwhile,
// so the window stays answering and hand-overs sent to this thread (main_thread_invoker.h) run.
#pragma once

#include <windows.h>

// Returns once object is signalled (a thread has ended, say).
inline void WaitDispatchingMessages(HANDLE object) {
    while (MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
