/*
 * Gives the running program's folder and the process's current folder, each ending in a separator
 * or empty when it cannot be read, plus name comparisons that ignore case by upper-casing both
 * sides.
 */
#include "update_folders.h"

#include <windows.h>

#include "file_system.h"
#include "text_rules.h"

namespace update {

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so the text is taken as empty and the
    // function returns "".
    const std::string program(path, length < MAX_PATH ? length : 0);
    const size_t separator = LastSeparator(program);
    return separator == std::string::npos ? "" : program.substr(0, separator + 1);
}

std::string CurrentFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
    // Zero means the call failed, and MAX_PATH or more is the size the path needs, so both give
    // "".
    return length && length < MAX_PATH ? IncludeTrailingSeparator(path) : "";
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) { return UpperCased(a) == UpperCased(b); }

bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
    return UpperCased(text).find(UpperCased(part)) != std::string::npos;
}

}  // namespace update
