/*
 * Searches code page 936 text character by character, stepping with NextCharacter, so a trail byte
 * equal to the sought byte is never reported as a match.
 */
#include "cp936_text.h"

std::size_t FindCharacter(std::string_view text, char c, std::size_t from) {
    // from must be a character start; starting at a trail byte would read it as a character of its
    // own.
    for (std::size_t at = from; at < text.size(); at = NextCharacter(text, at))
        if (text[at] == c) return at;
    return std::string_view::npos;
}

std::size_t FindLastCharacter(std::string_view text, char c) {
    std::size_t last = std::string_view::npos;
    for (std::size_t at = 0; at < text.size(); at = NextCharacter(text, at))
        if (text[at] == c) last = at;
    return last;
}

bool EndsWithCharacter(std::string_view text, char c) {
    std::size_t last = std::string_view::npos;
    // For the bytes 0x81 0x5C, the only character start is 0, so last is 0 and last + 1 is not 2.
    for (std::size_t at = 0; at < text.size(); at = NextCharacter(text, at)) last = at;
    // A last character of two bytes is never c.
    return last != std::string_view::npos && last + 1 == text.size() && text[last] == c;
}
