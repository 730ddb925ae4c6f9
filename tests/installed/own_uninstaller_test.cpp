// A program's own uninstaller run against real registrations and real processes in the prefix:
// what the exit code says per family, the wait for the copy an uninstaller hands over to, the
// stall rule and the time-out ending the whole tree, a missing uninstaller or registration, the
// quiet command chosen, and the wait for another Windows Installer installation.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "machine_views.h"
#include "own_uninstaller.h"
#include "process_probes.h"
#include "scratch_folder.h"
#include "shared_location_keys.h"

namespace {

// Each test registers a program under HKLM whose uninstall command starts a fixture executable
// found beside the test binary, then calls RunOwnUninstaller and checks the returned outcome,
// command line, exit code, ended processes and log line. The fixture's behaviour is chosen by its
// arguments: exit with a code, hang, stay busy, hand over to a copy, or delete a marker file.
// Registered owns its registry key, so the registration disappears when the object leaves scope,
// and one test uses this to run against a registration that is already gone. OwnUninstallCommand
// is also checked on its own for the command it picks per family and per mode.
const char kFixture[] = "kestrune_uninstaller_fixture.exe";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Used as a product code for the Windows Installer cases. The last test expects msiexec to answer
// it with exit code 1605.
const char kUnknownProduct[] = "{5D3A1F0E-7C2B-4E19-9A8D-0B6C4F2E1A37}";

// Keys and file names carry the test process's id, so they stay apart from those of any other
// running test process.
std::string Pid() { return std::to_string(GetCurrentProcessId()); }

// Quotes the fixture's path in the folder of the running executable. With C:\t\tests.exe and "exit
// 3" it returns "C:\t\kestrune_uninstaller_fixture.exe" exit 3, with the path in quotes.
// find_last_of + 1 keeps the trailing backslash.
std::string FixtureCommand(const std::string& arguments) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    const std::string path = exe;
    return "\"" + path.substr(0, path.find_last_of('\\') + 1) + kFixture + "\" " + arguments;
}

// An uninstall registration in HKLM, and the program it registers as the machine lists it.
class Registered {
public:
    // program.id is spelled by MachineSpelling in the default view from the real key path, as the
    // scan would list the program. Family defaults to kOther and the quiet command to empty.
    Registered(const std::string& uninstall_command, InstallerFamily family = InstallerFamily::kOther,
               const std::string& quiet_command = "")
        : key_(HKEY_LOCAL_MACHINE, kUninstallKey + ("KestruneOwnUninstall-" + Pid())) {
        key_.SetString("DisplayName", "Kestrune own uninstaller test");
        program.id = MachineSpelling("HKLM|" + key_.Path(), RegistryView::kDefault);
        program.name = "Kestrune own uninstaller test";
        program.uninstall_command = uninstall_command;
        program.quiet_uninstall_command = quiet_command;
        program.family = family;
    }

    InstalledProgram program;

private:
    // Removed when the object is destroyed, which the test with a registration that is gone relies
    // on.
    ScopedRegistryKey key_;
};

// timeout_seconds bounds the whole run; stall_seconds is the idle time after which a quiet run is
// ended, as the stall test shows with 3.
OwnUninstallOptions Options(bool quiet, unsigned long timeout_seconds, unsigned long stall_seconds) {
    OwnUninstallOptions options;
    options.quiet = quiet;
    options.timeout_seconds = timeout_seconds;
    options.stall_seconds = stall_seconds;
    return options;
}

std::string TemporaryFolder() {
    char folder[MAX_PATH + 1] = {};
    // GetTempPathA returns the folder with a trailing backslash, so a file name is appended to it
    // directly.
    GetTempPathA(MAX_PATH, folder);
    return folder;
}

// Any readable attributes count, so an existing directory also counts as existing.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(TheExitCodeMeansWhatTheFamilySays) {
    const struct {
        InstallerFamily family;
        unsigned long code;
        OwnUninstallOutcome outcome;
        bool uninstalled;
        std::string log_line;
    } cases[] = {
        {InstallerFamily::kOther, 0, OwnUninstallOutcome::kDone, true, "卸载程序已完成: Kestrune own uninstaller test"},
        {InstallerFamily::kOther, 3, OwnUninstallOutcome::kFailed, false,
         "卸载程序未完成, 失败 (退出代码 3): Kestrune own uninstaller test"},
        {InstallerFamily::kNsis, 1, OwnUninstallOutcome::kCancelled, false,
         "卸载程序未完成, 用户已取消: Kestrune own uninstaller test"},
        {InstallerFamily::kWindowsInstaller, 3010, OwnUninstallOutcome::kRestartNeeded, true,
         "卸载程序已完成, 需要重启: Kestrune own uninstaller test"},
        {InstallerFamily::kWindowsInstaller, 1605, OwnUninstallOutcome::kAlreadyGone, true,
         "已卸载 (卸载程序: 未安装): Kestrune own uninstaller test"},
    };
    for (const auto& test : cases) {
        CONTEXT(std::to_string(test.code));
        const Registered registered(FixtureCommand("exit " + std::to_string(test.code)), test.family);
        // The runs are interactive, so the 1-second stall limit does not end them; only the exit
        // code decides the outcome.
        const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(false, 60, 1));
        CHECK_EQ(run.outcome, test.outcome);
        CHECK_EQ(run.Uninstalled(), test.uninstalled);
        CHECK_EQ(run.exit_code, test.code);
        CHECK_EQ(run.command_line, registered.program.uninstall_command);
        CHECK_EQ(run.log_line, test.log_line);
        // A run that ends by itself ends no processes.
        CHECK(run.ended.empty());
    }
}

TEST(TheRunWaitsForTheCopyTheUninstallerHandsOverTo) {
    ScratchFolder scratch("C:\\", "own uninstaller");
    scratch.MakeFiles({"marker"});
    const std::string copy_name = "Un_kestrune-" + Pid() + ".exe";
    const std::string copy = TemporaryFolder() + copy_name;
    // The fixture is given the marker, the path for its copy and a 2-second delay before the copy
    // deletes the marker.
    const Registered registered(FixtureCommand("handover \"" + scratch / "marker" + "\" \"" + copy + "\" 2"));
    const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(false, 60, 1));
    CHECK_EQ(run.outcome, OwnUninstallOutcome::kDone);
    // The copy deleted the marker two seconds after the uninstaller had left: the run waited.
    CHECK(!FileExists(scratch / "marker"));
    // The copy has exited and no process holds its file, so the test can delete it; the CHECK also
    // proves the copy was written there.
    CHECK(!IsProcessRunning(copy_name));
    CHECK(DeleteFileA(copy.c_str()));
}

TEST(AStalledQuietRunIsEndedAndSaysSo) {
    // The quiet command hangs; the interactive one would end at once.
    const Registered registered(FixtureCommand("exit 0"), InstallerFamily::kOther, FixtureCommand("hang"));
    // Quiet mode with a 3-second stall limit: the quiet command is chosen over the interactive
    // one, and the idle fixture is ended as stalled.
    const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(true, 60, 3));
    CHECK_EQ(run.command_line, registered.program.quiet_uninstall_command);
    CHECK_EQ(run.outcome, OwnUninstallOutcome::kStalled);
    CHECK(!run.Uninstalled());
    // Ended processes are listed by image name.
    CHECK_EQ(run.ended, std::vector<std::string>{kFixture});
    CHECK_EQ(run.log_line, std::string("卸载程序无响应, 已结束: ") + kFixture);
    CHECK(!IsProcessRunning(kFixture));
}

TEST(TheTimeOutEndsTheWholeTree) {
    // Busy processes are not stalled: the time-out ends the uninstaller and its child.
    {
        const Registered registered(FixtureCommand("exit 0"), InstallerFamily::kOther, FixtureCommand("busy"));
        // A 4-second time-out with a 2-second stall limit. The busy fixture and its child are
        // never idle, so the time-out ends both, and each is listed once by the same image name.
        const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(true, 4, 2));
        CHECK_EQ(run.outcome, OwnUninstallOutcome::kTimedOut);
        CHECK_EQ(run.ended, (std::vector<std::string>{kFixture, kFixture}));
        CHECK_EQ(run.log_line, std::string("卸载程序超时, 已结束: ") + kFixture + ", " + kFixture);
        CHECK(!IsProcessRunning(kFixture));
    }
    // An interactive run waits for the user: an idle uninstaller meets only the time-out.
    {
        const Registered registered(FixtureCommand("hang"));
        // Interactive with a 1-second stall limit: the hanging fixture still runs until the
        // 3-second time-out.
        const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(false, 3, 1));
        CHECK_EQ(run.outcome, OwnUninstallOutcome::kTimedOut);
        CHECK_EQ(run.ended, std::vector<std::string>{kFixture});
        CHECK(!IsProcessRunning(kFixture));
    }
}

TEST(NothingRunsWithoutAnUninstallerOrARegistration) {
    ScratchFolder scratch("C:\\", "own uninstaller");
    scratch.MakeFiles({"marker"});
    // The marker survives unless some run starts this command, which the file checks below rely
    // on.
    const std::string deletes_marker = FixtureCommand("work \"" + scratch / "marker" + "\" 0");
    {
        const Registered registered("C:\\no such folder\\uninst.exe /S");
        const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(false, 60, 1));
        CHECK_EQ(run.outcome, OwnUninstallOutcome::kMissing);
        // The log names the executable's path without its /S argument.
        CHECK_EQ(run.log_line, std::string("卸载程序不存在: C:\\no such folder\\uninst.exe"));
    }
    {
        // A command of blanks counts as no command, so the reported command line is empty.
        const Registered registered("  ");
        const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(true, 60, 1));
        CHECK_EQ(run.outcome, OwnUninstallOutcome::kMissing);
        CHECK_EQ(run.command_line, std::string());
    }
    // The registration went before the run (its own key, or a user's under HKEY_USERS).
    InstalledProgram gone;
    {
        // The key is deleted at the end of the block, while the copied program keeps its id.
        const Registered registered(deletes_marker);
        gone = registered.program;
    }
    InstalledProgram gone_user = gone;
    // A user registration under the current user's SID that was never created.
    gone_user.id = "HKU|" + CurrentUserHive() + "\\" + kUninstallKey + "KestruneGone-" + Pid();
    for (const InstalledProgram& program : {gone, gone_user}) {
        CONTEXT(program.id);
        const OwnUninstallRun run = RunOwnUninstaller(program, Options(false, 60, 1));
        CHECK_EQ(run.outcome, OwnUninstallOutcome::kAlreadyGone);
        CHECK(run.Uninstalled());
        CHECK_EQ(run.log_line, std::string("已卸载 (登记已不存在): Kestrune own uninstaller test"));
    }
    // The marker still exists, so neither run against a registration that is gone started the
    // fixture.
    CHECK(FileExists(scratch / "marker"));

    // A user's registration that is there runs.
    const ScopedRegistryKey user_key(HKEY_CURRENT_USER, kUninstallKey + ("KestruneUser-" + Pid()));
    InstalledProgram user = gone;
    // The id names a key that exists under HKEY_CURRENT_USER, spelled through HKU and the SID, so
    // the fixture runs and deletes the marker.
    user.id = "HKU|" + CurrentUserHive() + "\\" + user_key.Path();
    CHECK_EQ(RunOwnUninstaller(user, Options(false, 60, 1)).outcome, OwnUninstallOutcome::kDone);
    CHECK(!FileExists(scratch / "marker"));
}

// Rows cover each rule: a registered quiet form is used only for quiet runs, a lone quiet form is
// trimmed and used even for interactive runs, NSIS and Inno Setup get their silent switches, and
// an MSI command is rebuilt from the registered product code or from the command. An interactive
// MSI run turns /I into /X, InstallShield keeps its command as registered, and no command gives an
// empty string.
TEST(TheCommandForAQuietOrAnInteractiveRun) {
    const std::string code = kUnknownProduct;
    const struct {
        const char* row;
        std::string uninstall, quiet_uninstall;
        InstallerFamily family;
        std::string product_code;
        bool quiet;
        std::string expected;
    } cases[] = {
        {"registered quiet form", "u.exe", "u.exe /quiet", InstallerFamily::kNsis, "", true, "u.exe /quiet"},
        {"interactive keeps the command", "u.exe", "u.exe /quiet", InstallerFamily::kNsis, "", false, "u.exe"},
        {"only a quiet form", "", " u.exe /quiet ", InstallerFamily::kOther, "", false, "u.exe /quiet"},
        {"nsis", "\"C:\\A\\uninst.exe\"", "", InstallerFamily::kNsis, "", true, "\"C:\\A\\uninst.exe\" /S"},
        {"inno", "\"C:\\A\\unins000.exe\"", "", InstallerFamily::kInnoSetup, "", true,
         "\"C:\\A\\unins000.exe\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART"},
        {"msi code registered", "MsiExec.exe /I" + code, "", InstallerFamily::kWindowsInstaller, code, true,
         "msiexec /x " + code + " /qn REBOOT=ReallySuppress"},
        {"msi code from the command", "MsiExec.exe /X" + code, "", InstallerFamily::kWindowsInstaller, "", true,
         "msiexec /x " + code + " /qn REBOOT=ReallySuppress"},
        {"msi interactive removes", "MsiExec.exe /I" + code, "", InstallerFamily::kWindowsInstaller, code, false,
         "MsiExec.exe /X" + code},
        {"no quiet form known", "C:\\A\\remove.exe", "", InstallerFamily::kInstallShield, "", true, "C:\\A\\remove.exe"},
        {"nothing", "", "", InstallerFamily::kNsis, "", true, ""},
    };
    for (const auto& test : cases) {
        CONTEXT(test.row);
        InstalledProgram program;
        program.uninstall_command = test.uninstall;
        program.quiet_uninstall_command = test.quiet_uninstall;
        program.family = test.family;
        program.product_code = test.product_code;
        CHECK_EQ(OwnUninstallCommand(program, test.quiet), test.expected);
    }
}

TEST(WindowsInstallerRunsWaitForAnotherInstallation) {
    const Registered registered("MsiExec.exe /X" + std::string(kUnknownProduct), InstallerFamily::kWindowsInstaller);
    {
        // Another installation holds Windows Installer's mutex for the whole time-out.
        const HANDLE mutex = CreateMutexA(nullptr, TRUE, "Global\\_MSIExecute");
        CHECK(mutex != nullptr);
        const DWORD start = GetTickCount();
        const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(true, 2, 1));
        // Unsigned subtraction of GetTickCount values stays correct across wrap-around, and at
        // least 2000 ms shows the run waited the whole 2-second time-out.
        CHECK(GetTickCount() - start >= 2000);
        CHECK_EQ(run.outcome, OwnUninstallOutcome::kTimedOut);
        CHECK_EQ(run.log_line, std::string("卸载程序未运行, 其他安装一直在进行: Kestrune own uninstaller test"));
        // Released before the second run, which must start msiexec.
        CloseHandle(mutex);
    }
    // Then msiexec runs, and says the product is not installed.
    const OwnUninstallRun run = RunOwnUninstaller(registered.program, Options(true, 120, 60));
    CHECK_EQ(run.command_line, "msiexec /x " + std::string(kUnknownProduct) + " /qn REBOOT=ReallySuppress");
    CHECK_EQ(run.outcome, OwnUninstallOutcome::kAlreadyGone);
    CHECK_EQ(run.exit_code, 1605ul);
}
