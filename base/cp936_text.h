// The one reading of code page 936 (GBK) text, the same on every machine whatever its own ANSI
// code page: a lead byte (0x81-0xFE) followed by a trail byte (0x40-0xFE except 0x7F) is one
// character, and a trail byte may have the value of "\", "|", "{", "}", "[", "]" or a letter.
// Searching such text byte by byte would split characters; every step goes through here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr bool IsGbkLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsGbkTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// 2 at a double-byte character, 1 otherwise (also for a lead byte without a valid trail byte).
inline std::size_t CharacterLength(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && IsGbkLeadByte(static_cast<unsigned char>(text[at])) &&
                   IsGbkTrailByte(static_cast<unsigned char>(text[at + 1]))
               ? 2
               : 1;
}
// Where the character after the one at `at` starts.
inline std::size_t NextCharacter(std::string_view text, std::size_t at) { return at + CharacterLength(text, at); }

// The position of the first character c at or after from (a character start), or npos.
std::size_t FindCharacter(std::string_view text, char c, std::size_t from = 0);
// The position of the last character c, or npos.
std::size_t FindLastCharacter(std::string_view text, char c);
// True when the last character of text is c.
bool EndsWithCharacter(std::string_view text, char c);
