/*
 * Splits code page 936 text into fields on a separator byte or on line breaks. A run between
 * matching quotes stays inside one field. SplitNames splits without quoting, and HasUnclosedQuote
 * reports a quote left open. Every step advances with NextCharacter, so a trail byte equal to a
 * separator, quote or line break is never taken for one.
 */
#include "splitters.h"

#include <cstring>

#include "cp936_text.h"

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

bool SplitBy(const std::string& text, char separator, StringList& fields) {
    fields.clear();
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end) {
        while (i < end && IsLineBreak(text[i])) ++i;
        const std::size_t start = i;
        while (i < end) {
            const char c = text[i];
            if (c == separator || IsLineBreak(c)) break;
            // For a|"b|c"|d the fields are a, "b|c" and d; the quotes stay in the field.
            if (c == '"' || c == '\'') {
                // A quoted run holds everything up to its own closing quote.
                i = NextCharacter(text, i);
                while (i < end && text[i] != c) i = NextCharacter(text, i);
                // Steps past the closing quote. An unclosed quote runs to the end of the text,
                // taking separators and line breaks with it.
                if (i < end) ++i;
                continue;
            }
            i = NextCharacter(text, i);
        }
        if (i > end) i = end;
        // An empty field, as between the bars of "a||b", is not stored.
        if (i > start) fields.push_back(text.substr(start, i - start));
        if (i < end) ++i;  // the one ending character
    }
    return !fields.empty();
}

}  // namespace

bool SplitByBar(const std::string& text, StringList& fields) { return SplitBy(text, '|', fields); }

bool SplitByBackslash(const std::string& text, StringList& fields) { return SplitBy(text, '\\', fields); }

bool HasUnclosedQuote(const std::string& text) {
    char open = 0;
    for (std::size_t i = 0; i < text.size(); i = NextCharacter(text, i)) {
        // A two-byte character counts as 0, so its trail byte can neither open nor close a quote.
        const char c = CharacterLength(text, i) == 1 ? text[i] : 0;
        if (open && c == open)
            open = 0;
        else if (!open && (c == '"' || c == '\''))
            open = c;
    }
    return open != 0;
}

StringList SplitNames(const std::string& text, const char* separators) {
    // Starts with one empty name to collect into. A run of separators adds at most one new name,
    // because the last name must be non-empty first.
    StringList names(1);
    for (std::size_t i = 0; i < text.size(); i = NextCharacter(text, i)) {
        const std::size_t length = CharacterLength(text, i);
        const char c = text[i];
        // The c != '\0' test is needed because strchr also finds the terminator, which would make
        // a zero byte a separator.
        if (length == 1 && c != '\0' && std::strchr(separators, c)) {
            if (!names.back().empty()) names.emplace_back();
        } else {
            names.back().append(text, i, length);
        }
    }
    // Only the last name can be empty: "a;b;" gives a and b, and empty text gives an empty list.
    if (names.back().empty()) names.pop_back();
    return names;
}
