/*
 * Trimming, upper-casing and substring tests on code page 936 bytes. Only UpperCased steps
 * character by character; the trims and the search work byte by byte.
 */
#include "text_rules.h"

#include "cp936_text.h"

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    return text.substr(begin, end - begin);
}

std::string TrimmedBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // Once first is found, the last non-blank lies at or after it: "  ab " gives first 2 and last
    // 3, so "ab".
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string UpperCased(std::string text) {
    // A trail byte may look like a letter but is half of a character.
    for (std::size_t i = 0; i < text.size(); i = NextCharacter(text, i)) {
        const char c = text[i];
        // Only character starts are changed, so a trail byte 0x61 to 0x7A keeps its value.
        if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool ContainsExact(const std::string& text, const std::string& needle) {
    return !needle.empty() && text.find(needle) != std::string::npos;
}
