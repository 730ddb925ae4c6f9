/*
 * Makes %TEMP%\<prefix>-<pid> on construction and deletes its tree on destruction; with no
 * temporary path, does neither.
 */
#include "process_temp_folder.h"

#include <windows.h>

#include "file_system.h"

namespace {

// "" when the system names no temporary folder.
std::string PathOf(const std::string& prefix) {
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    // GetTempPathA returns the size it needs when the buffer is too small, hence the upper bound.
    if (!length || length > MAX_PATH) return "";
    return IncludeTrailingSeparator(temp) + prefix + "-" + std::to_string(GetCurrentProcessId());
}

}  // namespace

ProcessTempFolder::ProcessTempFolder(const std::string& prefix) : path_(PathOf(prefix)) {
    if (!path_.empty()) CreateDirectories(path_);
}

ProcessTempFolder::~ProcessTempFolder() {
    if (!path_.empty()) DeleteFolderTree(path_);
}
