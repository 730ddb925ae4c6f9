// The installer families users meet, read from what a registration holds, and what each family's
// uninstaller needs: its quiet form and the meaning of its exit codes. Portable logic.
#pragma once

#include <string>

enum class InstallerFamily { kWindowsInstaller, kNsis, kInnoSetup, kInstallShield, kSquirrel, kOther };

// "Windows Installer", "NSIS", "Inno Setup", "InstallShield", "Squirrel", "other".
const char* FamilyName(InstallerFamily family);

// What a registration says of its installer.
struct RegistrationFacts {
    std::string key_name;             // the registration's own key name (a product code for MSI)
    bool windows_installer = false;   // WindowsInstaller=1
    bool inno_values = false;         // "Inno Setup: App Path" and its kin
    bool installshield_values = false;  // "InstallShield..." values or LogFile in InstallShield's folder
    std::string uninstall_command;    // UninstallString
    std::string uninstaller_file;     // the uninstaller's file name (from UninstallString), upper-cased
    std::string uninstaller_description;  // the uninstaller file's FileDescription, when readable
};

// Signs are weighed from the strongest down: the registration's own values, then the command's
// program (msiexec, Squirrel's Update.exe --uninstall, Inno's unins000.exe, InstallShield's
// folder or IsUninst.exe), then the uninstaller's description. The bare names UNINSTALL.EXE and
// UNINST.EXE count as NSIS only when the uninstaller describes itself not at all: many other
// uninstallers carry those names, and a wrong family would give them NSIS's "/S".
InstallerFamily FamilyOf(const RegistrationFacts& facts);

// The file name of the program a command runs, upper-cased and without its folder: the quoted
// part when the command starts with a quote, else up to and with its first ".EXE", else up to
// the first blank.
std::string CommandProgramName(const std::string& command);
// True when the command runs msiexec ("MsiExec.exe /X{...}", "msiexec /x ...").
bool RunsMsiexec(const std::string& command);

// The uninstall command in its family's form that asks nothing: Windows Installer
// "msiexec /x {code} /qn REBOOT=ReallySuppress", Inno Setup's command with
// " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART", NSIS's with " /S". Empty where the family has no
// quiet form known here, or a Windows Installer registration names no product code.
std::string QuietFormOf(InstallerFamily family, const std::string& uninstall_command, const std::string& product_code);

// An msiexec command's install option "/I{code}" (or "-I") made the removal "/X{code}": some
// registrations give the maintenance dialog's command, which would ask rather than remove. Any
// other command unchanged.
std::string RemovalFormOf(const std::string& uninstall_command);

// The product code a Windows Installer registration names: its key name when that is a GUID in
// braces, else the one in "MsiExec.exe /X{...}" or "/I{...}"; empty when neither.
std::string ProductCodeOf(const std::string& key_name, const std::string& uninstall_command);

// How an own uninstaller's run came out, by its exit code and its family.
enum class UninstallerExit {
    kDone,             // finished
    kRestartNeeded,    // finished, completes at the next restart (3010, 1641)
    kCancelled,        // the user cancelled it (1602)
    kNotInstalled,     // nothing to uninstall (1605, 1614): counts as uninstalled
    kFailed,           // any other non-zero exit
};

// Windows Installer: 0, 3010 and 1641, 1602, 1605 and 1614 as above. NSIS: 1 the user
// cancelled, 2 the script aborted. Inno Setup's uninstaller tells cancelling from failing by no
// code of its own, nor do the others: any non-zero exit is a failure.
UninstallerExit MeaningOfExitCode(InstallerFamily family, unsigned long exit_code);
// The Chinese words for it, with the code: "失败 (退出代码 1603)".
std::string ExitCodeText(InstallerFamily family, unsigned long exit_code);
