// What a file or folder name may hold, read as code page 936 text.
#pragma once

#include <string>

// text made fit to be part of a file or folder name: each single-byte character a name cannot
// hold (\ / : * ? " < > | and control characters) becomes "_"; double-byte characters are kept
// whole, their trail byte ("\", "|" ...) being half of the character, not a separator.
std::string NamePartFrom(const std::string& text);
