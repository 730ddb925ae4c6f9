/*
 * Loads a file's whole version resource, picks the string block of its first listed translation or
 * a fixed fallback block, and returns the named string from it; any failure gives empty text.
 */
#include "file_version_text.h"

#include <windows.h>

#include <cstring>
#include <vector>

std::string FileVersionText(const std::string& path, const char* name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) return std::string();
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data())) return std::string();
    struct Translation {
        WORD language, code_page;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    char block[96];
    // Only the first language and code-page pair is used. The length check keeps a short table
    // from being read, and %.40s keeps the query path inside block.
    if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) &&
        length >= sizeof(Translation))
        wsprintfA(block, "\\StringFileInfo\\%04x%04x\\%.40s", translations[0].language, translations[0].code_page, name);
    else
        wsprintfA(block, "\\StringFileInfo\\040904b0\\%.40s", name);
    char* text = nullptr;
    if (!VerQueryValueA(data.data(), block, reinterpret_cast<void**>(&text), &length) || !text) return std::string();
    // strnlen stops at the reported length in case the text has no terminator.
    return std::string(text, strnlen(text, length));
}
