/*
 * Runs an installed program's own uninstaller and reduces what happened to one OwnUninstallRun
 * outcome with a Chinese log line. RunOwnUninstaller picks the command through
 * OwnUninstallCommand. It then checks, in order, that the registration still exists, that there is
 * a command and that its program file is on disk, and each failed check ends the run with nothing
 * started. For msiexec commands it first waits for Windows Installer to be free and charges that
 * wait against the time-out. It then hands the command to RunProcessTree and maps the tree's
 * result through TakeTreeOutcome.
 */
#include "own_uninstaller.h"

#include <windows.h>

#include <algorithm>

#include "command_path.h"
#include "machine_views.h"
#include "process_tree_run.h"
#include "registry_access.h"
#include "registry_item.h"
#include "text_rules.h"
#include "win32/handles.h"

namespace {

// Windows Installer holds this mutex while an installation runs; an msiexec started meanwhile
// would give up at once with 1618 (another installation is in progress).
const char kWindowsInstallerMutex[] = "Global\\_MSIExecute";
// The wait checks the mutex every half second, so it can run up to one interval past its limit
// before giving up.
constexpr DWORD kMutexPollMilliseconds = 500;

void Tell(const OwnUninstallOptions& options, const std::string& line) {
    // log may be null, in which case nothing is told; its return value is ignored.
    if (options.log) options.log(line.c_str());
}

// A key that refuses us, or an id that names no key, still counts as there: only a key the
// registry says is not found is gone.
bool RegistrationExists(const std::string& id) {
    RegistryItem item;
    if (!ParseRegistryItem(id, item) || item.names_value) return true;
    RegistryKey key;
    // Only ERROR_FILE_NOT_FOUND counts as gone, so a registration we may not read still has its
    // uninstaller run.
    return key.Open(item.root, item.key_path.c_str(), QueryAccessMask(MachineView())) != ERROR_FILE_NOT_FOUND;
}

// The program file the command runs. A bare name ("MsiExec.exe /X{...}", "rundll32.exe ...") is
// looked up as CreateProcess looks it up.
std::string ProgramFileOf(const std::string& command) {
    const std::string path = CommandFilePath(command);
    // A backslash or colon means the command already names a path, which is returned as it is.
    if (path.find_first_of("\\:") != std::string::npos) return path;
    // Only the first blank-separated word is searched for, e.g. "MsiExec.exe /X{...}" gives
    // "MsiExec.exe".
    const std::string name = path.substr(0, path.find(' '));
    char found[MAX_PATH + 1] = {};
    char* file_part = nullptr;
    // With a null search path SearchPathA uses the system's search order; ".exe" is added only to
    // a name without an extension.
    const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, found, &file_part);
    // A length above MAX_PATH is the buffer size SearchPathA needs, not a result; then, as when
    // nothing is found, the bare name is returned.
    return length > 0 && length <= MAX_PATH ? std::string(found, length) : name;
}

bool IsExistingFile(const std::string& path) {
    // An empty path counts as missing without asking the system, and a directory counts as missing
    // too.
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool WindowsInstallerBusy() {
    KernelHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kWindowsInstallerMutex));
    // Access denied means the mutex exists but belongs to a session we cannot open, so it counts
    // as busy; any other failure means free.
    return mutex.IsOpen() || GetLastError() == ERROR_ACCESS_DENIED;
}

// Waits at most limit_milliseconds while another installation runs; the milliseconds waited, or
// false when it still runs.
bool WaitForWindowsInstaller(DWORD limit_milliseconds, DWORD& waited, const OwnUninstallOptions& options) {
    const DWORD start = GetTickCount();
    // told becomes true after the first pass, so the waiting line is logged only once, however
    // long the wait.
    for (bool told = false; WindowsInstallerBusy(); told = true) {
        if (!told) Tell(options, "等待其他安装结束 (Windows Installer 正忙)");
        // The unsigned subtraction keeps the elapsed time right across GetTickCount's wrap-around.
        if (GetTickCount() - start >= limit_milliseconds) return false;
        Sleep(kMutexPollMilliseconds);
    }
    waited = GetTickCount() - start;
    return true;
}

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string joined;
    // {"a.exe", "b.exe"} gives "a.exe, b.exe"; an empty list gives "".
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

void SetOutcome(OwnUninstallRun& run, OwnUninstallOutcome outcome, const std::string& log_line) {
    run.outcome = outcome;
    run.log_line = log_line;
}

// What the finished tree says, by the family's meaning of the exit code.
void TakeTreeOutcome(OwnUninstallRun& run, const ProcessTreeRun& tree, const InstalledProgram& program,
                     const std::string& name) {
    if (!tree.started) {
        SetOutcome(run, OwnUninstallOutcome::kNotStarted,
                   "卸载程序无法启动 (错误 " + std::to_string(tree.system_error) + "): " + run.command_line);
        return;
    }
    // When a limit was hit, ended gets the names only if the tree was ended; otherwise the line
    // lists the processes that could not be ended.
    if (tree.limit != ProcessTreeLimit::kNone) {
        if (tree.ended_at_limit) run.ended = tree.at_limit;
        const bool timed_out = tree.limit == ProcessTreeLimit::kTimeout;
        SetOutcome(run, timed_out ? OwnUninstallOutcome::kTimedOut : OwnUninstallOutcome::kStalled,
                   std::string(timed_out ? "卸载程序超时" : "卸载程序无响应") +
                       (tree.ended_at_limit ? ", 已结束: " : ", 未能结束: ") + JoinedNames(tree.at_limit));
        return;
    }
    // The exit code is recorded only for a tree that ran to its end; the other outcomes leave it
    // at 0.
    run.exit_code = tree.exit_code;
    const std::string meaning = ExitCodeText(program.family, tree.exit_code);
    switch (MeaningOfExitCode(program.family, tree.exit_code)) {
        case UninstallerExit::kDone:
            SetOutcome(run, OwnUninstallOutcome::kDone, "卸载程序已完成: " + name);
            break;
        case UninstallerExit::kRestartNeeded:
            SetOutcome(run, OwnUninstallOutcome::kRestartNeeded, "卸载程序已完成, " + meaning + ": " + name);
            break;
        case UninstallerExit::kNotInstalled:
            SetOutcome(run, OwnUninstallOutcome::kAlreadyGone, "已卸载 (卸载程序: " + meaning + "): " + name);
            break;
        // Cancelled and failed share the same log text and differ only in outcome.
        case UninstallerExit::kCancelled:
            SetOutcome(run, OwnUninstallOutcome::kCancelled, "卸载程序未完成, " + meaning + ": " + name);
            break;
        case UninstallerExit::kFailed:
            SetOutcome(run, OwnUninstallOutcome::kFailed, "卸载程序未完成, " + meaning + ": " + name);
            break;
    }
}

}  // namespace

bool OwnUninstallRun::Uninstalled() const {
    // Only these three outcomes let the leftovers be scanned; missing, not started, failed,
    // cancelled, timed out and stalled do not.
    return outcome == OwnUninstallOutcome::kDone || outcome == OwnUninstallOutcome::kRestartNeeded ||
           outcome == OwnUninstallOutcome::kAlreadyGone;
}

std::string OwnUninstallCommand(const InstalledProgram& program, bool quiet) {
    const std::string registered = Trimmed(program.uninstall_command);
    const std::string registered_quiet = Trimmed(program.quiet_uninstall_command);
    // e.g. when only QuietUninstallString is registered and quiet is false, the quiet string is
    // still returned, because it is the only command.
    if (!registered_quiet.empty() && (quiet || registered.empty())) return registered_quiet;
    if (quiet) {
        // The registered product code is preferred; otherwise one is taken from the uninstall
        // command.
        const std::string code =
            program.product_code.empty() ? ProductCodeOf(std::string(), registered) : program.product_code;
        const std::string quiet_form = QuietFormOf(program.family, registered, code);
        // When the family has no quiet form, the run falls back to the plain command.
        if (!quiet_form.empty()) return quiet_form;
    }
    return RemovalFormOf(registered);
}

OwnUninstallRun RunOwnUninstaller(const InstalledProgram& program, const OwnUninstallOptions& options) {
    OwnUninstallRun run;
    const std::string name = program.name.empty() ? program.id : program.name;
    // The command is worked out before the checks, so command_line shows what would have run even
    // when nothing runs.
    run.command_line = OwnUninstallCommand(program, options.quiet);
    // The registration is checked first, so a gone registration is reported as already gone rather
    // than as a missing command.
    if (!RegistrationExists(program.id)) {
        SetOutcome(run, OwnUninstallOutcome::kAlreadyGone, "已卸载 (登记已不存在): " + name);
        return run;
    }
    if (run.command_line.empty()) {
        SetOutcome(run, OwnUninstallOutcome::kMissing, "没有卸载命令: " + name);
        return run;
    }
    const std::string program_file = ProgramFileOf(run.command_line);
    if (!IsExistingFile(program_file)) {
        SetOutcome(run, OwnUninstallOutcome::kMissing, "卸载程序不存在: " + program_file);
        return run;
    }

    // Runs are one at a time already; an installation of someone else's may still be under way.
    ProcessTreeLimits limits;
    limits.timeout_seconds = options.timeout_seconds;
    if (RunsMsiexec(run.command_line)) {
        DWORD waited = 0;
        // The cap keeps the product within a DWORD: 86400 × 1000 = 86,400,000 ms, whereas
        // 5,000,000 s × 1000 would overflow 32 bits.
        const DWORD limit = static_cast<DWORD>(std::min<unsigned long>(options.timeout_seconds, 86400UL) * 1000UL);
        if (!WaitForWindowsInstaller(limit, waited, options)) {
            SetOutcome(run, OwnUninstallOutcome::kTimedOut, "卸载程序未运行, 其他安装一直在进行: " + name);
            return run;
        }
        // Milliseconds waited are cut to whole seconds and subtracted, never below zero: 3600 s
        // with 125,400 ms waited leaves 3475 s.
        limits.timeout_seconds -= std::min<unsigned long>(limits.timeout_seconds, waited / 1000);
    }
    // Interactive runs pass 0 for stall detection, leaving the time-out as their only limit.
    limits.stall_seconds = options.quiet ? options.stall_seconds : 0;
    limits.end_at_limit = true;
    Tell(options, "运行卸载程序: " + run.command_line);
    TakeTreeOutcome(run, RunProcessTree(std::string(), run.command_line, limits), program, name);
    return run;
}
