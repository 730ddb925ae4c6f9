/*
 * Starts a program suspended and puts it in a new job object before its thread runs, so every
 * process it starts joins the job too. RunProcessTree then polls until the program and the job's
 * processes have ended or a limit is reached. Each pass waits on the program's handle and checks
 * the job's active count. A JobActivity measured on each pass is compared with the last one to
 * apply the stall rule. At a limit the running images are named and, when asked, the whole job is
 * terminated. Without a job, the same loop covers the program's own process alone.
 */
#include "process_tree_run.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

// Each wait or sleep in the loop lasts at most this long, so the limits are checked about five
// times a second. End polls four times as often.
constexpr DWORD kPollMilliseconds = 200;
// Room for the process ids of a job: installers start a handful.
constexpr DWORD kMostListedProcesses = 512;
// The exit code of the processes ended at a limit: "This operation returned because the timeout
// period expired."
constexpr UINT kEndedExitCode = ERROR_TIMEOUT;
// How long the ended processes get to be gone.
constexpr DWORD kEndingMilliseconds = 10000;

// Starts the program suspended, out of any job Kestrune itself runs in where that job allows.
bool StartSuspended(const std::string& application, const std::string& command_line, PROCESS_INFORMATION& process,
                    ProcessTreeRun& run) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // CreateProcessA may write into its command line, so it gets a copy it can change.
    std::string line = command_line;
    // The first try asks to break away from any job this process runs in, so the program can join
    // the job made for it. Only an access-denied answer, which a job that forbids breaking away
    // gives, leads to a second try without the flag. Any other failure stops at once.
    for (const DWORD breakaway : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), static_cast<DWORD>(0)}) {
        if (CreateProcessA(application.empty() ? nullptr : application.c_str(), &line[0], nullptr, nullptr, FALSE,
                           CREATE_SUSPENDED | breakaway, nullptr, nullptr, &startup, &process))
            return true;
        if (GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    // The error number is read right after the failed call, before ErrorText runs.
    run.system_error = GetLastError();
    run.error = ErrorText("cannot start " + (application.empty() ? command_line : application), run.system_error);
    return false;
}

std::vector<DWORD> JobProcessIds(HANDLE job) {
    // The buffer holds room for kMostListedProcesses ids beyond the structure's own entry. The ids
    // are listed as ULONG_PTR and narrowed to DWORD, and a failed query gives no ids.
    std::vector<char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + kMostListedProcesses * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    std::vector<DWORD> ids;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buffer.size()), nullptr))
        return ids;
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) ids.push_back(static_cast<DWORD>(list->ProcessIdList[i]));
    return ids;
}

// The image names of the processes, from the system's process list; the id where none is found.
std::vector<std::string> ImageNames(const std::vector<DWORD>& ids) {
    std::vector<std::string> names;
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    for (const DWORD id : ids) {
        std::string name = "process " + std::to_string(id);
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        if (snapshot.IsOpen() && Process32First(snapshot.Get(), &entry)) {
            do {
                // Each id rewinds the same snapshot and scans it whole. An id missing from the
                // snapshot keeps its "process N" name.
                if (entry.th32ProcessID == id) name = entry.szExeFile;
            } while (Process32Next(snapshot.Get(), &entry));
        }
        names.push_back(name);
    }
    return names;
}

ULONGLONG FileTimeValue(const FILETIME& time) {
    // Joins the two 32-bit halves into one count of 100 ns units.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The processor time of the threads running now in the processes. Wine's job accounting and
// process times count none; its thread times do.
ULONGLONG RunningThreadsTime(const std::vector<DWORD>& ids) {
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    ULONGLONG total = 0;
    if (!snapshot.IsOpen() || !Thread32First(snapshot.Get(), &entry)) return total;
    do {
        // Threads of other processes are skipped. A thread that cannot be opened or queried adds
        // nothing to the total.
        if (std::find(ids.begin(), ids.end(), entry.th32OwnerProcessID) == ids.end()) continue;
        KernelHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        FILETIME created, exited, kernel, user;
        if (thread.IsOpen() && GetThreadTimes(thread.Get(), &created, &exited, &kernel, &user))
            total += FileTimeValue(kernel) + FileTimeValue(user);
    } while (Thread32Next(snapshot.Get(), &entry));
    return total;
}

bool QueryBasicAccounting(HANDLE job, JOBOBJECT_BASIC_ACCOUNTING_INFORMATION& basic) {
    return QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &basic, sizeof basic, nullptr) != 0;
}

DWORD ActiveProcesses(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION basic = {};
    return QueryBasicAccounting(job, basic) ? basic.ActiveProcesses : 1;  // unknown: wait for a limit
}

// What the job's processes have done so far; any change is a sign of life.
struct JobActivity {
    ULONGLONG processor_time = 0;  // user and kernel, 100 ns units
    ULONGLONG operations = 0;      // reads, writes and other input and output
    DWORD processes_started = 0;
    DWORD processes_active = 1;    // unknown: keep waiting until a limit says otherwise
    // Only threads running now are summed, so this value also drops when a thread ends, and that
    // drop counts as a change too.
    ULONGLONG running_threads_time = 0;

    // Every field takes part, so any difference in any one of them, up or down, resets the stall
    // clock.
    bool operator==(const JobActivity& other) const {
        return processor_time == other.processor_time && operations == other.operations &&
               processes_started == other.processes_started && processes_active == other.processes_active &&
               running_threads_time == other.running_threads_time;
    }
    bool operator!=(const JobActivity& other) const { return !(*this == other); }
};

JobActivity ActivityOf(HANDLE job) {
    JobActivity activity;
    // Thread time is measured first, so it is set even when both accounting queries fail.
    activity.running_threads_time = RunningThreadsTime(JobProcessIds(job));
    JOBOBJECT_BASIC_AND_IO_ACCOUNTING_INFORMATION accounting = {};
    // The basic-and-I/O query also fills the basic part. When it fails, the basic query alone is
    // tried, and operations stays 0. Only when that also fails is the activity returned with just
    // the thread time and processes_active at 1.
    if (QueryInformationJobObject(job, JobObjectBasicAndIoAccountingInformation, &accounting, sizeof accounting,
                                  nullptr)) {
        activity.operations = accounting.IoInfo.ReadOperationCount + accounting.IoInfo.WriteOperationCount +
                              accounting.IoInfo.OtherOperationCount;
    } else if (!QueryBasicAccounting(job, accounting.BasicInfo)) {
        return activity;
    }
    const JOBOBJECT_BASIC_ACCOUNTING_INFORMATION& basic = accounting.BasicInfo;
    activity.processor_time = basic.TotalUserTime.QuadPart + basic.TotalKernelTime.QuadPart;
    activity.processes_started = basic.TotalProcesses;
    activity.processes_active = basic.ActiveProcesses;
    return activity;
}

// The program's process and, when it could join one, its job.
class ProcessTree {
public:
    // The job is made and assigned while the program's thread is still suspended, so no child it
    // starts can escape the job. The thread is resumed whether or not the job could be used.
    ProcessTree(const PROCESS_INFORMATION& started, ProcessTreeRun& run)
        : job_(CreateJobObjectA(nullptr, nullptr)), process_(started.hProcess), thread_(started.hThread),
          process_id_(started.dwProcessId) {
        if (!job_.IsOpen() || !AssignProcessToJobObject(job_.Get(), process_.Get())) {
            run.note = ErrorText("the program could not be put in a job object; only its own process was waited for");
            // Dropping the job makes every later member fall back to the program's own process.
            job_.Reset();
        }
        ResumeThread(thread_.Get());
    }

    HANDLE Process() const { return process_.Get(); }
    // Without a job this is always true, so the loop's program_ended check alone decides.
    bool AllEnded() const { return !job_.IsOpen() || ActiveProcesses(job_.Get()) == 0; }
    JobActivity Activity() const {
        if (job_.IsOpen()) return ActivityOf(job_.Get());
        JobActivity own;
        // Without a job only the program's own threads are measured, and processes_active stays at
        // 1.
        own.running_threads_time = RunningThreadsTime({process_id_});
        return own;
    }

    std::vector<DWORD> RunningIds(bool program_ended) const {
        std::vector<DWORD> ids = job_.IsOpen() ? JobProcessIds(job_.Get()) : std::vector<DWORD>();
        // The program's id is named only while it still runs; once it has ended and the job lists
        // no ids, nothing is named.
        if (ids.empty() && !program_ended) ids.push_back(process_id_);
        return ids;
    }

    // Ends every process of the tree and waits a little for them to be gone; true when they are.
    bool End() {
        if (!job_.IsOpen()) {
            TerminateProcess(process_.Get(), kEndedExitCode);
            return WaitForSingleObject(process_.Get(), kEndingMilliseconds) == WAIT_OBJECT_0;
        }
        // Every process in the job ends with ERROR_TIMEOUT as its exit code.
        TerminateJobObject(job_.Get(), kEndedExitCode);
        const DWORD start = GetTickCount();
        while (!AllEnded()) {
            // Unsigned subtraction keeps the elapsed time right across GetTickCount's wrap-around.
            if (GetTickCount() - start >= kEndingMilliseconds) return false;
            Sleep(kPollMilliseconds / 4);
        }
        return true;
    }

private:
    KernelHandle job_;
    KernelHandle process_, thread_;
    DWORD process_id_;
};

}  // namespace

ProcessTreeRun RunProcessTree(const std::string& application, const std::string& command_line,
                              const ProcessTreeLimits& limits) {
    ProcessTreeRun run;
    PROCESS_INFORMATION started = {};
    if (!StartSuspended(application, command_line, started, run)) return run;
    run.started = true;
    ProcessTree tree(started, run);

    // Each limit is capped at 86400 s before the multiplication, so the result, at most 86,400,000
    // ms, fits a DWORD. The default of 3600 s gives 3,600,000 ms, and a time-out of 0 ends the
    // wait after the first pass.
    const DWORD timeout = static_cast<DWORD>(std::min<unsigned long>(limits.timeout_seconds, 86400UL) * 1000UL);
    const DWORD stall = static_cast<DWORD>(std::min<unsigned long>(limits.stall_seconds, 86400UL) * 1000UL);
    const DWORD start = GetTickCount();
    // The baseline is taken before the first wait, so the stall clock runs from the start of the
    // run.
    JobActivity last_activity = tree.Activity();
    DWORD last_change = start;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        const DWORD remaining = elapsed >= timeout ? 0 : timeout - elapsed;
        if (!run.program_ended) {
            // While the program runs, the wait on its handle paces the loop. Once it has ended, a
            // plain sleep does, while the rest of the job finishes.
            if (WaitForSingleObject(tree.Process(), std::min(remaining, kPollMilliseconds)) == WAIT_OBJECT_0) {
                run.program_ended = true;
                GetExitCodeProcess(tree.Process(), &run.exit_code);
            }
        } else {
            Sleep(std::min(remaining, kPollMilliseconds));
        }
        // This is checked before the limits, so a tree that ends during the last pass counts as
        // ended rather than timed out.
        if (run.program_ended && tree.AllEnded()) {
            run.all_ended = true;
            return run;
        }
        if (remaining == 0) {
            run.limit = ProcessTreeLimit::kTimeout;
            break;
        }
        // Example: with a stall of 60 s, a pass finding no field changed 60,000 ms after the last
        // change ends the wait as kStall.
        if (stall > 0) {
            const JobActivity activity = tree.Activity();
            if (activity != last_activity) {
                last_activity = activity;
                last_change = GetTickCount();
            } else if (GetTickCount() - last_change >= stall) {
                run.limit = ProcessTreeLimit::kStall;
                break;
            }
        }
    }
    // The names are taken before anything is ended, so they list what ran at the limit.
    run.at_limit = ImageNames(tree.RunningIds(run.program_ended));
    // ended_at_limit stays false when ending at a limit was not asked for.
    if (limits.end_at_limit) run.ended_at_limit = tree.End();
    return run;
}
