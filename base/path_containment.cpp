#include "path_containment.h"

#include "cp936_text.h"

namespace {

std::string_view WithoutTrailingBackslashes(std::string_view path) {
    // Only a path whose last byte is "\" can end in a separator: most are read no further.
    while (!path.empty() && path.back() == '\\' && EndsWithCharacter(path, '\\')) path.remove_suffix(1);
    return path;
}

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where path's head that names folder ends (letter case aside, character by character), or npos
// when path does not begin with folder's characters.
std::size_t EndOfHead(std::string_view path, std::string_view folder) {
    std::size_t at = 0;
    while (at < folder.size()) {
        const std::size_t length = CharacterLength(folder, at);
        if (CharacterLength(path, at) != length) return std::string_view::npos;
        if (length == 1 ? Folded(path[at]) != Folded(folder[at]) : path.compare(at, 2, folder.substr(at, 2)) != 0)
            return std::string_view::npos;
        at += length;
    }
    return at;
}

// 0 when path is folder, 1 when it lies below it, -1 otherwise.
int Containment(std::string_view path, std::string_view folder) {
    path = WithoutTrailingBackslashes(path);
    folder = WithoutTrailingBackslashes(folder);
    if (folder.empty() || path.size() < folder.size() || EndOfHead(path, folder) != folder.size()) return -1;
    if (path.size() == folder.size()) return 0;
    return path[folder.size()] == '\\' ? 1 : -1;
}

}  // namespace

bool IsPathInside(std::string_view path, std::string_view folder) { return Containment(path, folder) == 1; }

bool IsPathAtOrInside(std::string_view path, std::string_view folder) { return Containment(path, folder) >= 0; }
