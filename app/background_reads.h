// Reads of the machine on a thread of their own, for lists that show at once and fill in when the
// read is done: the window keeps answering while thousands of registrations are read. Each read
// works on copies of what it needs. One read runs at a time: a read asked for while another runs
// waits until it ends, and a newer request takes the place of a waiting one, so quick requests
// cost one running read and one waiting. A read started later makes the answer of any earlier
// one stale, and a read's end is posted to the window with its number; the window's thread never
// waits for a read except before what the reads read is rewritten or removed (Wait).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>

#include "win32/handles.h"
#include "win32/message_wait.h"

template <typename Result>
class BackgroundReads {
public:
    BackgroundReads() = default;
    ~BackgroundReads() { Wait(); }
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;

    // Asks for a read; when it is done, message is posted to window with the read's number as
    // wparam. A read that throws gives the empty result. A waiting request this one replaces is
    // posted at once, stale, so that every request gets its one message. False when the system
    // made no thread: nothing was started and no request waits.
    bool Start(HWND window, UINT message, std::function<Result()> work) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        DropWaiting();
        Request& waiting = state_->waiting;
        waiting.number = ++state_->latest;
        waiting.window = window;
        waiting.message = message;
        waiting.work = std::move(work);
        if (state_->reading) return true;  // the running read takes it up when it ends
        auto* shared = new std::shared_ptr<State>(state_);
        thread_.Reset(CreateThread(nullptr, 0, ReadMain, shared, 0, nullptr));
        if (!thread_.IsOpen()) {
            delete shared;
            waiting = Request();
            return false;
        }
        state_->reading = true;
        return true;
    }
    // The result of read number `number` (its wparam), when it is the latest one asked for and
    // has finished; false for a stale read or one taken before.
    bool Take(WPARAM number, Result& result) {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (number == 0 || number != state_->latest || number <= forgotten_ || state_->answered != number)
            return false;
        result = std::move(state_->answer);
        state_->answer = Result();
        state_->answered = 0;
        return true;
    }
    // The answers of the reads asked for so far are dropped: what they read is no longer shown.
    void Forget() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        forgotten_ = state_->latest;
    }
    // Returns once no read runs, dropping a waiting one: before what the reads read is rewritten
    // or removed. The window's messages are dispatched meanwhile.
    void Wait() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            DropWaiting();
        }
        if (!thread_.IsOpen()) return;
        HANDLE thread = thread_.Get();
        WaitDispatchingMessages(thread);
        // A read asked for by a message dispatched above started a thread of its own.
        if (thread_.Get() != thread) return Wait();
        thread_.Reset();
    }

private:
    struct Request {
        WPARAM number = 0;  // 0: none
        HWND window = nullptr;
        UINT message = 0;
        std::function<Result()> work;
    };
    // What the reading thread and the window's thread share; the thread holds it as long as it
    // runs, so the owner need not outlive the thread.
    struct State {
        std::mutex mutex;
        Request waiting;        // the next read, taken up by the thread
        bool reading = false;   // a thread runs and takes up the waiting request when it ends
        WPARAM latest = 0;      // the number of the last read asked for
        Result answer{};        // the latest read's result, once done
        WPARAM answered = 0;    // the number whose result is in answer; 0: none
    };

    // The waiting request, if any, is answered as stale without being read; under the lock.
    void DropWaiting() {
        Request& waiting = state_->waiting;
        if (waiting.number) PostMessageA(waiting.window, waiting.message, waiting.number, 0);
        waiting = Request();
    }

    static DWORD WINAPI ReadMain(void* parameter) {
        const std::unique_ptr<std::shared_ptr<State>> shared(static_cast<std::shared_ptr<State>*>(parameter));
        State& state = **shared;
        for (;;) {
            Request request;
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                if (!state.waiting.number) {
                    state.reading = false;
                    return 0;
                }
                request = std::move(state.waiting);
                state.waiting = Request();
            }
            Result result;
            try {
                result = request.work();
            } catch (...) {
                // Out of memory or files that cannot be read: nothing is shown.
                result = Result();
            }
            {
                std::lock_guard<std::mutex> lock(state.mutex);
                // Only the latest read's answer can be taken; an older one only says it ended.
                if (request.number == state.latest) {
                    state.answer = std::move(result);
                    state.answered = request.number;
                }
            }
            PostMessageA(request.window, request.message, request.number, 0);
        }
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    KernelHandle thread_;   // the thread started last; earlier ones read nothing more
    WPARAM forgotten_ = 0;  // reads up to this number are stale
};
