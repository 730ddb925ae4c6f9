/*
 * Turns code page 936 text into a piece usable in a file or folder name by replacing forbidden
 * single-byte characters with "_".
 */
#include "file_names.h"

#include <cstring>

#include "cp936_text.h"

std::string NamePartFrom(const std::string& text) {
    std::string name;
    for (std::size_t at = 0; at < text.size(); at = NextCharacter(text, at)) {
        const std::size_t length = CharacterLength(text, at);
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // Only one-byte characters are tested, so 0x81 0x5C stays whole even though its second
        // byte is "\".
        const bool forbidden = length == 1 && (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr);
        if (forbidden)
            name += '_';
        else
            name.append(text, at, length);
    }
    return name;
}
