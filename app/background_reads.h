// Reads of the machine on threads of their own, for lists that show at once and fill in when the
// read is done: the window keeps answering while thousands of registrations are read. Each read
// works on copies of what it needs; a read started later makes the answer of any earlier one
// stale, and a read's end is posted to the window with its number.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "win32/handles.h"

template <typename Result>
class BackgroundReads {
public:
    BackgroundReads() = default;
    ~BackgroundReads() { Wait(); }  // waits for the reads still running
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;

    // Starts a read; when it is done, message is posted to window with the read's number as
    // wparam. A read that throws gives the empty result. False when the system made no thread:
    // nothing was started.
    bool Start(HWND window, UINT message, std::function<Result()> work) {
        LetFinishedGo();
        auto read = std::make_unique<Read>();
        read->number = latest_ + 1;
        read->window = window;
        read->message = message;
        read->work = std::move(work);
        read->thread.Reset(CreateThread(nullptr, 0, ReadMain, read.get(), 0, nullptr));
        if (!read->thread.IsOpen()) return false;
        latest_ = read->number;
        reads_.push_back(std::move(read));
        return true;
    }
    // The result of read number `read` (its wparam), when it is the latest one started and has
    // finished; false for a stale read or one taken before. Finished reads whose answer is no
    // longer wanted are let go.
    bool Take(WPARAM number, Result& result) {
        bool taken = false;
        if (number == latest_ && number > forgotten_) {
            for (const std::unique_ptr<Read>& read : reads_)
                if (read->number == number && read->done && !read->taken) {
                    result = std::move(read->result);
                    read->taken = true;
                    taken = true;
                }
        }
        LetFinishedGo();
        return taken;
    }
    // The answers of the reads started so far are dropped: what they read is no longer shown.
    void Forget() { forgotten_ = latest_; }
    // Returns once no read runs: before what the reads read is rewritten or removed.
    void Wait() {
        for (const std::unique_ptr<Read>& read : reads_) WaitForSingleObject(read->thread.Get(), INFINITE);
        reads_.clear();
    }

private:
    struct Read {
        WPARAM number = 0;
        HWND window = nullptr;
        UINT message = 0;
        std::function<Result()> work;
        Result result{};  // written by the read's thread before it sets done
        std::atomic<bool> done{false};
        bool taken = false;  // its result has been handed out
        KernelHandle thread;

        bool Finished() const { return WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0; }
    };

    static DWORD WINAPI ReadMain(void* parameter) {
        Read& read = *static_cast<Read*>(parameter);
        try {
            read.result = read.work();
        } catch (...) {
            // Out of memory or files that cannot be read: nothing is shown.
            read.result = Result();
        }
        read.done = true;
        PostMessageA(read.window, read.message, read.number, 0);
        return 0;
    }

    // A read that has ended goes once its answer can no longer be taken: taken, or stale. The
    // latest read's answer stays until its own message comes, whatever message comes first.
    void LetFinishedGo() {
        reads_.erase(std::remove_if(reads_.begin(), reads_.end(),
                                    [&](const std::unique_ptr<Read>& read) {
                                        const bool answer_wanted =
                                            read->number == latest_ && read->number > forgotten_ && !read->taken;
                                        return !answer_wanted && read->Finished();
                                    }),
                     reads_.end());
    }

    std::vector<std::unique_ptr<Read>> reads_;
    WPARAM latest_ = 0;     // the number of the last read started
    WPARAM forgotten_ = 0;  // reads up to this number are stale
};
