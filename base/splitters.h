// The one splitting rule for "|"-separated records and registry items and "\"-separated key
// paths. Quotes group a run and stay in the item, empty items are dropped, blanks stay, and
// the trail byte of a double-byte character is never taken as a separator.
#pragma once

#include <string>
#include <vector>

using StringList = std::vector<std::string>;

// Clears fields and fills it; true when at least one field was found.
bool SplitByBar(const std::string& text, StringList& fields);
bool SplitByBackslash(const std::string& text, StringList& fields);

// A quote opens a run that only the same quote closes, separators included: true when text
// leaves one open (the splitters would take the rest of the line into it).
bool HasUnclosedQuote(const std::string& text);

// The names of text between any of the separators (no quoting); a trail byte is never a
// separator and empty names are dropped.
StringList SplitNames(const std::string& text, const char* separators);
