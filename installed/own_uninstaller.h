// A program's own uninstaller, run first: the command the registration gives (its quiet form
// when the user asks for a quiet run), waited for with every process it starts, since the
// installer families hand over to a copy of themselves and leave. A run that stalls or outlasts
// its time is ended, its whole process tree with it, and says so.
#pragma once

#include <string>
#include <vector>

#include "installed_programs.h"

struct OwnUninstallOptions {
    bool quiet = false;
    unsigned long timeout_seconds = 3600;  // the whole run, interactive or quiet
    // A quiet run whose processes use no processor time and do no input or output for this long
    // is stalled (a quiet uninstaller waiting on a dialog nobody sees). Interactive runs wait for
    // the user and have only the time-out.
    unsigned long stall_seconds = 300;
    // Told each step as it begins, in Chinese ("运行卸载程序: <command>", the wait for another
    // installation to end); may be null.
    int (*log)(const char* line) = nullptr;
};

enum class OwnUninstallOutcome {
    kDone,           // it ran and its family's exit code says it finished
    kRestartNeeded,  // finished; the rest goes at the next restart
    kAlreadyGone,    // the registration was gone before it ran, or the uninstaller said not installed
    kMissing,        // no uninstall command, or its program file is not there
    kNotStarted,     // the program is there but could not be started
    kFailed,         // it ran and its exit code says it failed
    kCancelled,      // the user cancelled it
    kTimedOut,       // ended by Kestrune after timeout_seconds
    kStalled,        // ended by Kestrune after stall_seconds without activity
};

struct OwnUninstallRun {
    OwnUninstallOutcome outcome = OwnUninstallOutcome::kNotStarted;
    std::string command_line;   // as run (or as it would have run)
    unsigned long exit_code = 0;
    std::vector<std::string> ended;  // image names of the processes ended at the limit
    std::string log_line;            // one Chinese line saying what happened, for the log

    // Done, restart needed or already gone: the leftovers may be looked for.
    bool Uninstalled() const;
};

// The command line that runs program's own uninstaller: QuietUninstallString when there is one
// and a quiet run is asked for, or when it is the only command; otherwise, for a quiet run, the
// family's quiet form (Windows Installer "msiexec /x {code} /qn REBOOT=ReallySuppress", Inno
// Setup "/VERYSILENT /SUPPRESSMSGBOXES /NORESTART", NSIS "/S"); the UninstallString otherwise.
// Windows Installer's "/I{code}" in an UninstallString becomes "/X{code}". Empty when there is
// none.
std::string OwnUninstallCommand(const InstalledProgram& program, bool quiet);

// Runs it and waits. The registration (program.id) is looked up first: when it is gone the
// program counts as uninstalled and nothing runs.
OwnUninstallRun RunOwnUninstaller(const InstalledProgram& program, const OwnUninstallOptions& options);
