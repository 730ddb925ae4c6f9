#include "process_temp_folder.h"

#include "file_system.h"

std::string ProcessTempFolderPath(const std::string& prefix, DWORD process_id) {
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (!length || length > MAX_PATH) return "";
    return IncludeTrailingSeparator(temp) + prefix + "-" + std::to_string(process_id);
}

ProcessTempFolder::ProcessTempFolder(const std::string& prefix)
    : path_(ProcessTempFolderPath(prefix, GetCurrentProcessId())) {
    if (!path_.empty()) CreateDirectories(path_);
}

ProcessTempFolder::~ProcessTempFolder() {
    if (!path_.empty()) DeleteFolderTree(path_);
}
