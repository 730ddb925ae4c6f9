/*
 * Turns bar-separated catalogue lines into entries, marks them as installed and picks the entries
 * shown for a search and sort order. The same Cell method supplies both the list's text and the
 * sort keys, by column.
 */
#include "catalogue_view.h"

#include "cp936_text.h"
#include "splitters.h"
#include "text_rules.h"

const char kInstalledMark[] = "已安装";

std::string CatalogueEntry::Cell(int column) const {
    switch (column) {
        case kIndexColumn:
            return std::to_string(line);
        case kNameColumn:
            return name;
        case kOsColumn:
            return os;
        case kBitsColumn:
            return bits;
        case kStatusColumn:
            // The status column shows only the installed mark, and is empty otherwise.
            return installed ? kInstalledMark : "";
        default:
            return "";
    }
}

CatalogueEntry EntryOfLine(int line_index, const std::string& line) {
    StringList fields;
    SplitByBar(line, fields);
    // Pads to seven fields, so a short line gives empty fields instead of reading out of range:
    // "a|b" gives key "a", name "b", and empty os and bits.
    fields.resize(7);
    CatalogueEntry entry;
    entry.line = line_index;
    entry.key = fields[0];
    entry.name = fields[1];
    entry.os = fields[4];
    entry.bits = fields[6];
    return entry;
}

void SetInstalledMarks(std::vector<CatalogueEntry>& entries, const std::vector<bool>& marks) {
    // marks is indexed by line number. A line at or past the end of marks counts as not installed.
    for (CatalogueEntry& entry : entries)
        entry.installed = entry.line >= 0 && static_cast<std::size_t>(entry.line) < marks.size() &&
                          marks[static_cast<std::size_t>(entry.line)];
}

bool ContainsSearchText(const std::string& text, const std::string& needle) {
    // An empty search matches every entry.
    if (needle.empty()) return true;
    const std::string upper_text = UpperCased(text), upper_needle = UpperCased(needle);
    // Both texts are upper-cased, so the match ignores case. Start positions advance by
    // NextCharacter rather than by one byte.
    for (std::size_t at = 0; at + upper_needle.size() <= upper_text.size();
         at = NextCharacter(upper_text, at)) {
        if (upper_text.compare(at, upper_needle.size(), upper_needle) == 0) return true;
    }
    return false;
}

bool MatchesSearch(const CatalogueEntry& entry, const std::string& search) {
    // The search is trimmed first and matches either the name or the key.
    const std::string needle = Trimmed(search);
    return ContainsSearchText(entry.name, needle) || ContainsSearchText(entry.key, needle);
}

std::vector<const CatalogueEntry*> ShownEntries(const std::vector<CatalogueEntry>& entries,
                                                const std::string& search, const SortOrder& order) {
    // Keeps the entries that match and orders them by the sort column's cell text.
    return KeptAndSorted(
        entries, [&](const CatalogueEntry& entry) { return MatchesSearch(entry, search); },
        [](const CatalogueEntry& entry, int column) { return entry.Cell(column); }, order);
}
