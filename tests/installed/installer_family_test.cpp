// Installer families read from registrations as programs really write them, the product codes
// they name, the quiet forms of their commands and what their exit codes mean.
#include <string>

#include "check.h"
#include "installer_family.h"

namespace {

// A product code in registry form, braces included, for rows that need a well-formed code.
const char kCode[] = "{23170F69-40C1-2702-1900-000001000000}";

}  // namespace

TEST(FamiliesFromWhatTheRegistrationHolds) {
    // Each row gives RegistrationFacts positionally: the key name, three flags that the rows pair
    // with Windows Installer, Inno Setup and InstallShield registrations, the uninstall command, a
    // file path and a description.
    const struct {
        const char* row;
        RegistrationFacts facts;
        // The rows fix the precedence. The Windows Installer flag wins over an Inno-style file
        // name. An Inno name needs unins followed by three digits. Update.exe counts as Squirrel
        // only with --uninstall. Uninst.exe or uninstall.exe counts as NSIS unless the description
        // holds more than blanks and does not name Nullsoft.
        InstallerFamily family;
    } cases[] = {
        {"msi flag", {"{X}", true, false, false, "C:\\Foo\\setup.exe", "", ""}, InstallerFamily::kWindowsInstaller},
        {"msiexec command", {"Foo", false, false, false, "MsiExec.exe /X{23170F69-40C1-2702-1900-000001000000}", "", ""},
         InstallerFamily::kWindowsInstaller},
        {"msiexec quoted", {"Foo", false, false, false, "\"C:\\Windows\\System32\\msiexec\" /i {A}", "", ""},
         InstallerFamily::kWindowsInstaller},
        {"msi flag beats a name", {"Foo", true, false, false, "C:\\Foo\\unins000.exe", "", ""},
         InstallerFamily::kWindowsInstaller},
        {"inno values", {"Foo_is1", false, true, false, "\"C:\\Foo\\uninstall.exe\"", "", ""}, InstallerFamily::kInnoSetup},
        {"inno name", {"Foo", false, false, false, "\"C:\\Program Files\\Foo\\unins001.exe\"", "", ""},
         InstallerFamily::kInnoSetup},
        {"inno name from the file", {"Foo", false, false, false, "whatever", "C:\\Foo\\UNINS000.EXE", ""},
         InstallerFamily::kInnoSetup},
        {"not an inno number", {"Foo", false, false, false, "C:\\Foo\\unins0a0.exe", "", ""}, InstallerFamily::kOther},
        {"installshield values", {"Foo", false, false, true, "C:\\Foo\\setup.exe", "", ""}, InstallerFamily::kInstallShield},
        {"installshield folder",
         {"Foo", false, false, false,
          "\"C:\\Program Files (x86)\\InstallShield Installation Information\\{A}\\setup.exe\" -runfromtemp -removeonly",
          "", ""},
         InstallerFamily::kInstallShield},
        {"isuninst", {"Foo", false, false, false, "C:\\WINDOWS\\IsUninst.exe -f\"C:\\Foo\\Uninst.isu\"", "", ""},
         InstallerFamily::kInstallShield},
        {"squirrel", {"Foo", false, false, false, "\"C:\\Users\\a\\AppData\\Local\\Foo\\Update.exe\" --uninstall -s", "", ""},
         InstallerFamily::kSquirrel},
        {"update.exe alone", {"Foo", false, false, false, "\"C:\\Foo\\Update.exe\" --repair", "", ""}, InstallerFamily::kOther},
        {"nsis description", {"Foo", false, false, false, "\"C:\\Foo\\remove.exe\"", "", "Nullsoft Install System v3.08"},
         InstallerFamily::kNsis},
        {"nsis name, no description", {"Foo", false, false, false, "C:\\Program Files\\Foo\\uninst.exe", "", ""},
         InstallerFamily::kNsis},
        {"nsis name in upper case", {"Foo", false, false, false, "\"C:\\Foo\\UNINSTALL.EXE\" /x", "", " "},
         InstallerFamily::kNsis},
        {"uninstall.exe describing itself", {"Foo", false, false, false, "C:\\Foo\\uninstall.exe", "", "Foo Remover"},
         InstallerFamily::kOther},
        {"empty", {}, InstallerFamily::kOther},
        // A double-byte character whose trail byte is "\" is no folder separator.
        {"double-byte name", {"Foo", false, false, false, "C:\\Foo\\\xB1\x5Cuninst.exe", "", ""}, InstallerFamily::kOther},
    };
    // Each row runs under its label, and families are compared through the strings FamilyName
    // gives.
    for (const auto& test : cases) {
        CONTEXT(test.row);
        CHECK_EQ(std::string(FamilyName(FamilyOf(test.facts))), std::string(FamilyName(test.family)));
    }
}

TEST(ProductCodesFromTheKeyOrTheMsiexecCommand) {
    const std::string code = kCode;
    // The key name wins whenever it is itself a well-formed code. Otherwise the code comes from an
    // msiexec command after /X, /I or -x, with or without a path, quotes or trailing arguments.
    // Any other switch, another program, a short or non-hexadecimal code, or an underscore where a
    // dash belongs gives an empty string.
    const struct {
        std::string key_name, command, expected;
    } cases[] = {
        {code, "", code},
        {code, "MsiExec.exe /X{00000000-0000-0000-0000-000000000000}", code},  // the key's name comes first
        {"Foo", "MsiExec.exe /X" + code, code},
        {"Foo", "MsiExec.exe /I" + code, code},
        {"Foo", "msiexec.exe /qb -x " + code, code},
        {"Foo", "\"C:\\Windows\\SysWOW64\\MsiExec.exe\" /i" + code + " REBOOT=1", code},
        {"Foo", "C:\\Foo\\setup.exe /X" + code, ""},        // not msiexec
        {"Foo", "MsiExec.exe /X{23170F69-40C1-2702}", ""},  // cut short
        {"Foo", "MsiExec.exe /P" + code, ""},
        {"{23170F69-40C1-2702-1900-00000100000G}", "", ""},  // not hexadecimal
        {"{23170F69_40C1-2702-1900-000001000000}", "", ""},
        {"", "", ""},
    };
    for (const auto& test : cases) {
        CONTEXT(test.key_name + " | " + test.command);
        CHECK_EQ(ProductCodeOf(test.key_name, test.command), test.expected);
    }
}

TEST(QuietAndRemovalFormsOfTheCommands) {
    const std::string code = kCode;
    // Windows Installer builds its quiet form from the product code alone, so an /I command still
    // becomes msiexec /x with /qn and REBOOT=ReallySuppress, and an empty code gives nothing. Inno
    // Setup trims the surrounding blanks and appends three silent switches; NSIS appends /S. An
    // empty command, InstallShield, Squirrel and other programs give an empty string.
    const struct {
        InstallerFamily family;
        std::string command, code, quiet;
    } quiet_cases[] = {
        {InstallerFamily::kWindowsInstaller, "MsiExec.exe /I" + code, code, "msiexec /x " + code + " /qn REBOOT=ReallySuppress"},
        {InstallerFamily::kWindowsInstaller, "C:\\Foo\\setup.exe", "", ""},
        {InstallerFamily::kInnoSetup, " \"C:\\Foo\\unins000.exe\" ", "",
         "\"C:\\Foo\\unins000.exe\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART"},
        {InstallerFamily::kNsis, "\"C:\\Foo\\uninst.exe\"", "", "\"C:\\Foo\\uninst.exe\" /S"},
        {InstallerFamily::kNsis, "", "", ""},
        {InstallerFamily::kInstallShield, "C:\\Foo\\setup.exe", "", ""},
        {InstallerFamily::kSquirrel, "Update.exe --uninstall", "", ""},
        {InstallerFamily::kOther, "C:\\Foo\\remove.exe", "", ""},
    };
    for (const auto& test : quiet_cases) {
        CONTEXT(std::string(FamilyName(test.family)) + " | " + test.command);
        CHECK_EQ(QuietFormOf(test.family, test.command, test.code), test.quiet);
    }

    // RemovalFormOf turns an msiexec install switch into the removal one and keeps its prefix and
    // letter case: /I becomes /X, /i becomes /x, -I becomes -X. A command that already removes, a
    // program other than msiexec, or an msiexec command with no install switch stays unchanged.
    const struct {
        std::string command, removal;
    } removal_cases[] = {
        {"MsiExec.exe /I" + code, "MsiExec.exe /X" + code},
        {"msiexec /i " + code + " /qb", "msiexec /x " + code + " /qb"},
        {"MsiExec.exe -I" + code, "MsiExec.exe -X" + code},
        {"MsiExec.exe /X" + code, "MsiExec.exe /X" + code},
        {"C:\\Foo\\setup.exe /I" + code, "C:\\Foo\\setup.exe /I" + code},
        {"\"C:\\Install Files\\msiexec.exe\" /package x.msi", "\"C:\\Install Files\\msiexec.exe\" /package x.msi"},
    };
    for (const auto& test : removal_cases) {
        CONTEXT(test.command);
        CHECK_EQ(RemovalFormOf(test.command), test.removal);
    }
}

TEST(ExitCodesMeanWhatTheirFamilySays) {
    // Windows Installer reads 3010 and 1641 as a restart, 1602 as a cancel, and 1605 and 1614 as
    // not installed; NSIS reads 1 as a cancel. In the Inno Setup and InstallShield rows, even
    // Windows Installer numbers such as 1605 and 1602 mean failure. Failure texts quote the code,
    // small ones in decimal and 0xC0000005 or 0xFFFFFFFF in hex.
    const struct {
        InstallerFamily family;
        unsigned long code;
        UninstallerExit meaning;
        const char* text;
    } cases[] = {
        {InstallerFamily::kWindowsInstaller, 0, UninstallerExit::kDone, "完成"},
        {InstallerFamily::kWindowsInstaller, 3010, UninstallerExit::kRestartNeeded, "需要重启"},
        {InstallerFamily::kWindowsInstaller, 1641, UninstallerExit::kRestartNeeded, "需要重启"},
        {InstallerFamily::kWindowsInstaller, 1602, UninstallerExit::kCancelled, "用户已取消"},
        {InstallerFamily::kWindowsInstaller, 1605, UninstallerExit::kNotInstalled, "未安装"},
        {InstallerFamily::kWindowsInstaller, 1614, UninstallerExit::kNotInstalled, "未安装"},
        {InstallerFamily::kWindowsInstaller, 1603, UninstallerExit::kFailed, "失败 (退出代码 1603)"},
        {InstallerFamily::kWindowsInstaller, 1, UninstallerExit::kFailed, "失败 (退出代码 1)"},
        {InstallerFamily::kNsis, 0, UninstallerExit::kDone, "完成"},
        {InstallerFamily::kNsis, 1, UninstallerExit::kCancelled, "用户已取消"},
        {InstallerFamily::kNsis, 2, UninstallerExit::kFailed, "失败 (退出代码 2)"},
        {InstallerFamily::kNsis, 3010, UninstallerExit::kFailed, "失败 (退出代码 3010)"},
        {InstallerFamily::kInnoSetup, 1, UninstallerExit::kFailed, "失败 (退出代码 1)"},
        {InstallerFamily::kInnoSetup, 1605, UninstallerExit::kFailed, "失败 (退出代码 1605)"},
        {InstallerFamily::kInstallShield, 1602, UninstallerExit::kFailed, "失败 (退出代码 1602)"},
        {InstallerFamily::kSquirrel, 0, UninstallerExit::kDone, "完成"},
        {InstallerFamily::kOther, 0xC0000005UL, UninstallerExit::kFailed, "失败 (退出代码 0xC0000005)"},
        {InstallerFamily::kOther, 0xFFFFFFFFUL, UninstallerExit::kFailed, "失败 (退出代码 0xFFFFFFFF)"},
    };
    for (const auto& test : cases) {
        CONTEXT(std::string(FamilyName(test.family)) + " " + std::to_string(test.code));
        // Each row is checked twice: once for the meaning and once for the text shown for it.
        CHECK_EQ(MeaningOfExitCode(test.family, test.code), test.meaning);
        CHECK_EQ(ExitCodeText(test.family, test.code), std::string(test.text));
    }
}
