// Runs a program and waits until it and every process it started have ended. Installers and
// uninstallers hand their work to a child (an unpacked setup, msiexec, a copy of themselves in
// the temporary folder) and leave before it is done, so the program starts suspended in a job
// object, which every process it starts joins as well. The wait is limited by a time-out and,
// optionally, by a stall rule; at a limit the tree is named and either left running (the tracer
// only watches) or ended whole (an own uninstaller that hangs).
#pragma once

#include <string>
#include <vector>

struct ProcessTreeLimits {
    unsigned long timeout_seconds = 3600;
    // 0: no stall rule. Otherwise the tree counts as stalled when, for this long, its processes
    // used no processor time, did no input or output, and none started or ended.
    unsigned long stall_seconds = 0;
    bool end_at_limit = false;  // end the whole tree at a limit, rather than leave it running
};

enum class ProcessTreeLimit { kNone, kTimeout, kStall };

struct ProcessTreeRun {
    bool started = false;
    std::string error;             // why it did not start
    unsigned long system_error = 0;  // and the system's error number
    bool program_ended = false;    // the program's own process ended before any limit
    unsigned long exit_code = 0;   // its exit code, when it ended
    bool all_ended = false;        // and every process it started, too
    ProcessTreeLimit limit = ProcessTreeLimit::kNone;  // the limit that ended the wait
    std::vector<std::string> at_limit;  // image names of what ran at the limit
    bool ended_at_limit = false;   // and it was ended, and is gone
    std::string note;              // how the wait was limited beyond the limits, when it was
};

// Starts command_line (application may be empty: the command line's first part is then looked
// up as CreateProcess looks it up) and waits within limits. Where the program cannot be put in a
// job object (Windows before 8 under a job that forbids breaking away), only its own process is
// waited for and ended, and note says so.
ProcessTreeRun RunProcessTree(const std::string& application, const std::string& command_line,
                              const ProcessTreeLimits& limits);
