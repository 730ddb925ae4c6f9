/*
 * Portable path handling and whole-file reading. Separator search walks characters on Windows and
 * bytes elsewhere. The trimming, joining and name-taking helpers all rely on LastSeparator, so on
 * Windows a double-byte trail byte never splits a path.
 */
#include "file_system.h"

#include "cp936_text.h"

namespace {

// On Windows a path is code page 936 text; elsewhere it is the file system's own bytes.
std::size_t NextPathCharacter(const std::string& path, std::size_t i) {
#ifdef _WIN32
    return NextCharacter(path, i);
#else
    (void)path;
    return i + 1;
#endif
}

}  // namespace

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

std::size_t LastSeparator(const std::string& path) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size(); i = NextPathCharacter(path, i))
        if (IsPathSeparator(path[i])) last = i;
    return last;
}

bool EndsWithSeparator(const std::string& path) {
    // A path ends with a separator only when the last separator found is its final byte. On
    // Windows a final 0x5C that is a trail byte is part of a character, so it does not count.
    return !path.empty() && LastSeparator(path) == path.size() - 1;
}

std::string WithoutTrailingSeparators(const std::string& path) {
    std::string trimmed = path;
    while (EndsWithSeparator(trimmed)) trimmed.pop_back();
    return trimmed;
}

std::string IncludeTrailingSeparator(const std::string& path) {
    if (EndsWithSeparator(path)) return path;
    return path + kPathSeparator;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return IncludeTrailingSeparator(folder) + name;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t last = LastSeparator(path);
    // With no separator the whole path is the name; a path ending in a separator gives an empty
    // name.
    return last == std::string::npos ? path : path.substr(last + 1);
}

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    contents.clear();
    char buffer[64 * 1024];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}
