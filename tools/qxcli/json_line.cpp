#include "json_line.h"

#include <cstdio>

#include "cp936_text.h"

namespace {

// A JSON string of a code page 936 text: the trail byte of a double-byte character is never a
// quote or a control character, and a backslash there is part of the character.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size(); at = NextCharacter(text, at)) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (CharacterLength(text, at) == 2) {
            quoted.append(text, at, 2);
        } else if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

}  // namespace

void JsonLine::Name(const char* name) {
    if (!fields_.empty()) fields_ += ",";
    fields_ += Quoted(name) + ":";
}

JsonLine& JsonLine::Text(const char* name, const std::string& value) {
    Name(name);
    fields_ += Quoted(value);
    return *this;
}

JsonLine& JsonLine::Number(const char* name, unsigned long value) {
    Name(name);
    fields_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Flag(const char* name, bool value) {
    Name(name);
    fields_ += value ? "true" : "false";
    return *this;
}
