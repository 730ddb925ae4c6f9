/*
 * Takes a download's local file name from its URL and decides whether a name may be created as a
 * file on Windows. Names are walked character by character with CharacterLength, so both bytes of
 * a double-byte character are checked together.
 */
#include "url_file_name.h"

#include "cp936_text.h"
#include "text_rules.h"

namespace update {

namespace {

std::string AfterLast(const std::string& text, char separator) {
    const size_t at = FindLastCharacter(text, separator);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Windows opens a device for its name whatever extension follows and whatever blanks precede it.
bool IsDeviceName(const std::string& name) {
    // The stem runs to the first dot, so "nul.txt.bak" is checked as "NUL".
    std::string stem = UpperCased(name.substr(0, name.find('.')));
    // A stem of blanks alone gives npos, and npos + 1 wraps to 0, which erases it all.
    stem.erase(stem.find_last_not_of(' ') + 1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == device) return true;
    // "COM1" to "LPT9" are devices; "COM0" and "COM10" are not.
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

bool IsForbiddenCharacter(const std::string& name, size_t at) {
    // A complete two-byte character is never forbidden, whatever its bytes.
    if (CharacterLength(name, at) == 2) return false;
    const auto c = static_cast<unsigned char>(name[at]);
    // A lead byte without its trail byte is no character at all.
    return c < 0x20 || c == 0x7F || c >= 0x81 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos;
}

}  // namespace

std::string LocalFileNameFromUrl(const std::string& url) {
    return AfterLast(AfterLast(AfterLast(url, '/'), '\\'), '?');
}

bool IsSafeLocalFileName(const std::string& name) {
    // Empty names, "." and "..", and names ending in a dot or blank are refused first.
    if (name.empty() || name == "." || name == ".." || EndsWithCharacter(name, '.') || EndsWithCharacter(name, ' '))
        return false;
    for (size_t at = 0; at < name.size(); at += CharacterLength(name, at))
        if (IsForbiddenCharacter(name, at)) return false;
    return !IsDeviceName(name);
}

}  // namespace update
