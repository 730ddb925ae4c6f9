/*
 * Sorts a registration into an installer family and derives commands and messages from that
 * family. FamilyOf weighs the RegistrationFacts a caller gathers. ProductCodeOf and RemovalFormOf
 * read or rewrite the msiexec product option that ProductOptionOf locates. QuietFormOf builds a
 * command that asks nothing, and MeaningOfExitCode and ExitCodeText read an uninstaller's exit.
 * Program names are compared upper-cased after CommandProgramName drops quotes, arguments and
 * folders.
 */
#include "installer_family.h"

#include <cstdio>

#include "cp936_text.h"
#include "text_rules.h"

namespace {

constexpr std::size_t kBracedGuidLength = 38;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The 8-4-4-4-12 layout: positions 9, 14, 19 and 24 must be dashes, every other position between
// the braces a hex digit.
bool IsBracedGuid(const std::string& text) {
    if (text.size() != kBracedGuidLength || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const bool dash_place = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash_place ? text[i] != '-' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

bool Contains(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

// The part after the last folder separator; the trail byte of a double-byte character is none.
std::string FileNameOf(const std::string& path) {
    std::size_t start = 0;
    // Stepping by NextCharacter skips trail bytes, so a trail byte with the value of '\' is not
    // taken for a separator.
    for (std::size_t i = 0; i < path.size(); i = NextCharacter(path, i))
        if (path[i] == '\\' || path[i] == '/') start = i + 1;
    return path.substr(start);
}

bool IsMsiexec(const std::string& program) { return program == "MSIEXEC.EXE" || program == "MSIEXEC"; }

// Inno Setup numbers its uninstallers: UNINS000.EXE, UNINS001.EXE ...
bool IsInnoUninstallerName(const std::string& program) {
    // Exactly five letters, three digits and ".EXE": "UNINS12.EXE" and "UNINS0001.EXE" both fail.
    if (program.size() != 12 || program.compare(0, 5, "UNINS") != 0 || program.compare(8, 4, ".EXE") != 0) return false;
    for (std::size_t i = 5; i < 8; ++i)
        if (program[i] < '0' || program[i] > '9') return false;
    return true;
}

// Where an msiexec command names its product: the "/X{code}" or "/I{code}" option ("-" for "/",
// blanks allowed before the code), letter at the option's letter, code at the product code.
struct ProductOption {
    std::size_t letter = std::string::npos;
    std::size_t code = std::string::npos;
};

ProductOption ProductOptionOf(const std::string& command) {
    if (!RunsMsiexec(command)) return {};
    const std::string upper = UpperCased(command);
    for (std::size_t at = 0; at + 1 < upper.size(); ++at) {
        // An option starts with '/' or '-' at the start or after a blank, so a slash inside a path
        // such as "C:/X" does not count.
        const bool option_start = (upper[at] == '/' || upper[at] == '-') && (at == 0 || upper[at - 1] == ' ');
        if (!option_start || (upper[at + 1] != 'X' && upper[at + 1] != 'I')) continue;
        std::size_t code = at + 2;
        while (code < upper.size() && upper[code] == ' ') ++code;
        // The first option followed by a braced GUID wins; one without a GUID is passed over and
        // the scan goes on.
        if (IsBracedGuid(command.substr(code, kBracedGuidLength))) return {at + 1, code};
    }
    return {};
}

}  // namespace

const char* FamilyName(InstallerFamily family) {
    switch (family) {
        case InstallerFamily::kWindowsInstaller: return "Windows Installer";
        case InstallerFamily::kNsis: return "NSIS";
        case InstallerFamily::kInnoSetup: return "Inno Setup";
        case InstallerFamily::kInstallShield: return "InstallShield";
        case InstallerFamily::kSquirrel: return "Squirrel";
        case InstallerFamily::kOther: break;
    }
    return "other";
}

std::string CommandProgramName(const std::string& command) {
    std::string program = Trimmed(command);
    if (!program.empty() && program.front() == '"') {
        // For a quoted command, the program is the text up to the next quote.
        program = program.substr(1, program.find('"', 1) - 1);
    } else {
        // Commands without quotes still hold folders with blanks: "C:\Program Files\A\uninst.exe /S".
        const std::size_t exe = UpperCased(program).find(".EXE");
        program = program.substr(0, exe != std::string::npos ? exe + 4 : program.find(' '));
    }
    return UpperCased(FileNameOf(program));
}

bool RunsMsiexec(const std::string& command) { return IsMsiexec(CommandProgramName(command)); }

InstallerFamily FamilyOf(const RegistrationFacts& facts) {
    // A given uninstaller_file is preferred and is only cut to its file name; otherwise the name
    // comes from the command.
    const std::string program = facts.uninstaller_file.empty() ? CommandProgramName(facts.uninstall_command)
                                                               : UpperCased(FileNameOf(Trimmed(facts.uninstaller_file)));
    const std::string command = UpperCased(facts.uninstall_command);
    const std::string description = UpperCased(Trimmed(facts.uninstaller_description));
    // Registration values come before file names. A registration with WindowsInstaller=1 is MSI
    // even if its uninstaller is unins000.exe.
    if (facts.windows_installer || IsMsiexec(program)) return InstallerFamily::kWindowsInstaller;
    if (facts.inno_values) return InstallerFamily::kInnoSetup;
    if (facts.installshield_values) return InstallerFamily::kInstallShield;
    // Squirrel needs both Update.exe and "--UNINSTALL" in the command.
    if (program == "UPDATE.EXE" && Contains(command, "--UNINSTALL")) return InstallerFamily::kSquirrel;
    if (IsInnoUninstallerName(program)) return InstallerFamily::kInnoSetup;
    if (Contains(command, "\\INSTALLSHIELD INSTALLATION INFORMATION\\") || program == "ISUNINST.EXE")
        return InstallerFamily::kInstallShield;
    if (Contains(description, "NULLSOFT")) return InstallerFamily::kNsis;
    // NSIS leaves its uninstaller without a version resource unless the script gives it one.
    if ((program == "UNINSTALL.EXE" || program == "UNINST.EXE") && description.empty()) return InstallerFamily::kNsis;
    return InstallerFamily::kOther;
}

std::string ProductCodeOf(const std::string& key_name, const std::string& uninstall_command) {
    // A key name that is a braced GUID is returned as written, with no change of case.
    if (IsBracedGuid(key_name)) return key_name;
    const ProductOption option = ProductOptionOf(uninstall_command);
    return option.code == std::string::npos ? std::string() : uninstall_command.substr(option.code, kBracedGuidLength);
}

std::string QuietFormOf(InstallerFamily family, const std::string& uninstall_command, const std::string& product_code) {
    const std::string command = Trimmed(uninstall_command);
    switch (family) {
        case InstallerFamily::kWindowsInstaller:
            // A Windows Installer registration with no product code has no quiet form.
            return product_code.empty() ? std::string() : "msiexec /x " + product_code + " /qn REBOOT=ReallySuppress";
        case InstallerFamily::kInnoSetup:
            // The switches are appended to the trimmed command as it stands.
            return command.empty() ? command : command + " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART";
        case InstallerFamily::kNsis:
            return command.empty() ? command : command + " /S";
        default:
            return std::string();
    }
}

std::string RemovalFormOf(const std::string& uninstall_command) {
    std::string command = uninstall_command;
    const ProductOption option = ProductOptionOf(command);
    // Only the option letter changes and its case is kept: "/I{...}" becomes "/X{...}" and "/i"
    // becomes "/x". A command where no option was found comes back unchanged.
    if (option.letter != std::string::npos && (command[option.letter] == 'I' || command[option.letter] == 'i'))
        command[option.letter] = command[option.letter] == 'I' ? 'X' : 'x';
    return command;
}

UninstallerExit MeaningOfExitCode(InstallerFamily family, unsigned long exit_code) {
    // Zero means done for every family, before any family's own codes are checked.
    if (exit_code == 0) return UninstallerExit::kDone;
    if (family == InstallerFamily::kWindowsInstaller) {
        switch (exit_code) {
            case 3010:  // ERROR_SUCCESS_REBOOT_REQUIRED
            case 1641:  // ERROR_SUCCESS_REBOOT_INITIATED
                return UninstallerExit::kRestartNeeded;
            case 1602:  // ERROR_INSTALL_USEREXIT
                return UninstallerExit::kCancelled;
            case 1605:  // ERROR_UNKNOWN_PRODUCT
            case 1614:  // ERROR_PRODUCT_UNINSTALLED
                return UninstallerExit::kNotInstalled;
        }
    }
    // For NSIS only 1 means cancelled; 2 and all other codes fall through to failed.
    if (family == InstallerFamily::kNsis && exit_code == 1) return UninstallerExit::kCancelled;
    return UninstallerExit::kFailed;
}

std::string ExitCodeText(InstallerFamily family, unsigned long exit_code) {
    switch (MeaningOfExitCode(family, exit_code)) {
        case UninstallerExit::kDone: return "完成";
        case UninstallerExit::kRestartNeeded: return "需要重启";
        case UninstallerExit::kCancelled: return "用户已取消";
        case UninstallerExit::kNotInstalled: return "未安装";
        case UninstallerExit::kFailed: break;
    }
    // Exceptions and NTSTATUS codes (0xC0000005) read better in hexadecimal.
    char code[16] = {};
    // Codes from 0x80000000 up print as eight hex digits, so 3221225477 shows as 0xC0000005.
    // Smaller codes print in decimal, such as 1603.
    std::snprintf(code, sizeof code, exit_code >= 0x80000000UL ? "0x%08lX" : "%lu", exit_code);
    return std::string("失败 (退出代码 ") + code + ")";
}
