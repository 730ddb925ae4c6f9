/*
 * POSIX versions of the file-system operations: stat for kinds, mkdir, unlink and rmdir for
 * changes, and rename for replacement. CreateDirectories recurses up through parents and
 * DeleteFolderTree recurses down through children. Most functions judge success partly by what
 * exists afterwards, not only by the system call's result.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "file_system.h"

namespace {

bool IsKind(const std::string& path, mode_t kind) {
    struct stat info;
    // stat follows links, so a link to a regular file counts as a file.
    return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

}  // namespace

bool FileExists(const std::string& path) { return IsKind(path, S_IFREG); }

bool DirectoryExists(const std::string& path) { return IsKind(path, S_IFDIR); }

bool CreateDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    const std::string parent = WithoutTrailingSeparators(path);
    const std::size_t cut = LastSeparator(parent);
    // The parent is made first and its result ignored. cut > 0 stops at the root: "/a/b" makes
    // "/a" and then "/a/b", never "".
    if (cut != std::string::npos && cut > 0) CreateDirectories(parent.substr(0, cut));
    // If mkdir fails because the folder already exists, for example because another process made
    // it first, the DirectoryExists check still reports success.
    return mkdir(parent.c_str(), 0755) == 0 || DirectoryExists(path);
}

bool DeleteFileAlways(const std::string& path) {
    struct stat info;
    // A failed unlink still succeeds when lstat finds nothing at the path, such as a file that
    // never existed.
    return unlink(path.c_str()) == 0 || lstat(path.c_str(), &info) != 0;
}

bool DeleteFolderTree(const std::string& path) {
    std::string folder = WithoutTrailingSeparators(path);
    // Trimming "/" leaves an empty string, so its first byte brings back "/".
    if (folder.empty()) folder = path.substr(0, 1);
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = JoinPath(folder, name);
            struct stat info;
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                DeleteFolderTree(child);
            else
                unlink(child.c_str());  // files and links alike: a link is never followed
        }
        closedir(dir);
    }
    // rmdir fails while an entry could not be deleted, leaving the folder; the result is then
    // false.
    return rmdir(folder.c_str()) == 0 || !DirectoryExists(folder);
}

bool ReplaceFileWith(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
