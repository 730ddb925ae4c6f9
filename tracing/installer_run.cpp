/*
 * Finds an installer along the search path and picks what starts it: the command interpreter for
 * .bat and .cmd, msiexec /i for .msi, and the file itself otherwise. It builds a command line
 * whose quoting splits back into the same arguments, then runs it through RunProcessTree with a
 * time limit. Quoting reads code page 936, so backslashes are counted only on single-byte
 * characters. The returned InstallerRun carries the command line even when the launch fails.
 */
#include "installer_run.h"

#include <windows.h>

#include "cp936_text.h"
#include "process_tree_run.h"
#include "text_rules.h"

namespace {

bool NeedsQuotes(const std::string& part) {
    // An empty part needs quotes too, or it would vanish from the command line.
    return part.empty() || part.find_first_of(" \t\n\v\"") != std::string::npos;
}

// One part in quotes: n backslashes before a quote become 2n + 1 and the quote, n backslashes
// before the closing quote become 2n. The trail byte of a double-byte character is no backslash.
std::string QuotedPart(const std::string& part) {
    if (!NeedsQuotes(part)) return part;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < part.size(); i = NextCharacter(part, i)) {
        const char c = part[i];
        if (CharacterLength(part, i) == 2) {
            quoted.append(backslashes, '\\');
            backslashes = 0;
            quoted.append(part, i, 2);
        } else if (c == '\\') {
            ++backslashes;
        } else {
            // Example: for a\"b the backslash is counted, then the quote writes 2*1+1 = 3
            // backslashes and the quote, giving "a\\\"b", which splits back to a\"b.
            quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            quoted += c;
            backslashes = 0;
        }
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

bool EndsWithUpper(const std::string& text, const char* upper_ending) {
    const std::string upper = UpperCased(text), ending = upper_ending;
    return upper.size() > ending.size() && upper.compare(upper.size() - ending.size(), ending.size(), ending) == 0;
}

std::string SearchedProgram(const std::string& name) {
    char found[MAX_PATH + 1] = {};
    char* file_part = nullptr;
    const DWORD length = SearchPathA(nullptr, name.c_str(), ".exe", MAX_PATH, found, &file_part);
    // SearchPathA returns the needed size, above MAX_PATH, when the buffer is too small; both that
    // and zero give an empty text, which callers take as not found. ".exe" is added only to a name
    // without an extension.
    return length > 0 && length <= MAX_PATH ? std::string(found, length) : std::string();
}

// The program that runs the installer, and the command line it gets.
struct Launch {
    std::string application;
    std::string command_line;
};

Launch LaunchOf(const std::string& installer, const std::vector<std::string>& arguments) {
    std::vector<std::string> parts{installer};
    parts.insert(parts.end(), arguments.begin(), arguments.end());
    if (EndsWithUpper(installer, ".BAT") || EndsWithUpper(installer, ".CMD")) {
        // /s: the interpreter takes away the outer quotes only and runs the rest as written.
        char interpreter[MAX_PATH + 1] = {};
        const DWORD length = GetEnvironmentVariableA("ComSpec", interpreter, MAX_PATH);
        const std::string program = length > 0 && length <= MAX_PATH ? interpreter : SearchedProgram("cmd.exe");
        // /d skips the interpreter's AutoRun commands; without a usable ComSpec the interpreter is
        // searched for as cmd.exe, and an empty result reaches RunInstaller's no-program error.
        return {program, QuotedPart(program) + " /d /s /c \"" + QuotedCommandLine(parts) + "\""};
    }
    if (EndsWithUpper(installer, ".MSI")) {
        const std::string program = SearchedProgram("msiexec.exe");
        // msiexec and /i go in front, so the line reads msiexec /i PACKAGE ARGS, with the package
        // as the searched full path.
        parts.insert(parts.begin(), {program, "/i"});
        return {program, QuotedCommandLine(parts)};
    }
    return {installer, QuotedCommandLine(parts)};
}

}  // namespace

std::string QuotedCommandLine(const std::vector<std::string>& parts) {
    std::string line;
    for (const std::string& part : parts) line += (line.empty() ? "" : " ") + QuotedPart(part);
    return line;
}

bool FindInstaller(const std::string& installer, std::string& path, std::string& error) {
    // An empty name is reported as a missing installer without any search.
    const std::string found = installer.empty() ? std::string() : SearchedProgram(installer);
    const DWORD attributes = found.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(found.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        error = "安装程序不存在: " + installer;
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = "安装程序是一个文件夹: " + installer;
        return false;
    }
    path = found;
    return true;
}

InstallerRun RunInstaller(const std::string& installer, const std::vector<std::string>& arguments,
                          unsigned long timeout_seconds) {
    InstallerRun run;
    std::string path;
    if (!FindInstaller(installer, path, run.error)) return run;
    const Launch launch = LaunchOf(path, arguments);
    run.command_line = launch.command_line;
    // Only a .bat, .cmd or .msi can leave this empty, when neither ComSpec nor the search finds an
    // interpreter or msiexec; the command line is already set for the caller to show.
    if (launch.application.empty()) {
        run.error = "no program to run " + path + " with";
        return run;
    }

    ProcessTreeLimits limits;
    limits.timeout_seconds = timeout_seconds;
    const ProcessTreeRun tree = RunProcessTree(launch.application, launch.command_line, limits);
    // The process tree's results are copied one for one; its at_limit becomes still_running here.
    run.started = tree.started;
    run.error = tree.error;
    run.installer_ended = tree.program_ended;
    run.exit_code = tree.exit_code;
    run.all_ended = tree.all_ended;
    run.still_running = tree.at_limit;
    run.note = tree.note;
    return run;
}
