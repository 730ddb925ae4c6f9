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

InstallerFamily FamilyOf(const RegistrationFacts& facts);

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

UninstallerExit MeaningOfExitCode(InstallerFamily family, unsigned long exit_code);
// The Chinese words for it, with the code: "失败 (退出代码 1603)".
std::string ExitCodeText(InstallerFamily family, unsigned long exit_code);
