/*
 * Implements the platform conversions on Windows by passing through UTF-16. Decoding uses
 * MultiByteToWideChar and encoding uses WideCharToMultiByte. Each call first asks for the length,
 * then converts into a buffer of exactly that size. A malformed input byte fails the decode, and a
 * character that code page 936 lacks fails the encode instead of becoming a default character.
 */
#include <windows.h>

#include "code_page_platform.h"

namespace {

constexpr UINT kChineseCodePage = 936;

bool ToWide(UINT code_page, const std::string& in, std::wstring& wide) {
    wide.clear();
    // Empty input returns early, because the API answers 0 for a zero length and 0 would read as
    // failure.
    if (in.empty()) return true;
    const int length = static_cast<int>(in.size());
    // With a null buffer and size 0, the call returns the number of UTF-16 units needed; under
    // MB_ERR_INVALID_CHARS it returns 0 on malformed input.
    const int count = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), length, nullptr, 0);
    if (count <= 0) return false;
    wide.assign(static_cast<std::size_t>(count), L'\0');
    // The second call must fill exactly the counted units; a different count is treated as
    // failure.
    return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), length, &wide[0], count) == count;
}

// The UTF-8 code page takes no flags and no default-character report; code page 936 takes both,
// so that a character it lacks is an error rather than a question mark.
bool FromWide(UINT code_page, const std::wstring& wide, std::string& out) {
    out.clear();
    if (wide.empty()) return true;
    const bool exact = code_page != CP_UTF8;
    const DWORD flags = exact ? WC_NO_BEST_FIT_CHARS : 0;
    const int length = static_cast<int>(wide.size());
    BOOL used_default = FALSE;
    BOOL* used_default_out = exact ? &used_default : nullptr;
    const int count = WideCharToMultiByte(code_page, flags, wide.data(), length, nullptr, 0, nullptr, used_default_out);
    // used_default is only ever set when the target is code page 936; for UTF-8 no pointer is
    // passed, so it stays FALSE.
    if (count <= 0 || used_default) return false;
    out.assign(static_cast<std::size_t>(count), '\0');
    // The writing call is checked the same way as the sizing call: the exact count, and no default
    // character used.
    return WideCharToMultiByte(code_page, flags, wide.data(), length, &out[0], count, nullptr, used_default_out) ==
               count &&
           !used_default;
}

}  // namespace

namespace code_page_platform {

bool ConvertUtf8ToCp936(const std::string& utf8, std::string& cp936) {
    std::wstring wide;
    return ToWide(CP_UTF8, utf8, wide) && FromWide(kChineseCodePage, wide, cp936);
}

bool ConvertCp936ToUtf8(const std::string& cp936, std::string& utf8) {
    std::wstring wide;
    return ToWide(kChineseCodePage, cp936, wide) && FromWide(CP_UTF8, wide, utf8);
}

}  // namespace code_page_platform
