/*
 * Reads the file entries of the control file and writes values back into it without disturbing the
 * rest of its text. ReadReleaseEntries uses update::IniText and update::ReadFileList, so entries
 * are seen as the program reads them. WithSectionValues splits the text into lines classified by
 * LookedAt and finds the lines of each target section's first appearance. It then rebuilds the
 * text line by line, replacing keys in place, adding missing ones after the section's last key,
 * and adding missing sections at the end. WithFileFacts applies this to each entry's sha256 and
 * filesize, then reads the result back to confirm the program would see them.
 */
#include "release_folder.h"

#include <map>
#include <set>
#include <stdexcept>

#include "cp936_text.h"
#include "file_entries.h"
#include "ini_text.h"
#include "text_rules.h"
#include "url_file_name.h"

const char kControlFileName[] = "qv_update.INF";
const char kSignatureFileName[] = "qv_update.INF.sig";

namespace {

// One line of the control file, looked at with the program's own rules.
struct ControlLine {
    // The line ending is kept so that unchanged lines are copied back byte for byte.
    std::string text;           // as it stands, with its line ending
    bool opens_section = false;
    // Empty for blank lines, comments, a '[' line without ']', and lines without '='.
    std::string name;           // upper-cased: the section it opens, or its key
};

ControlLine LookedAt(const std::string& text) {
    ControlLine line;
    line.text = text;
    std::string body = text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    body = TrimmedBlanks(body);
    if (body.empty() || body[0] == ';') return line;
    if (body[0] == '[') {
        // Without its closing bracket the line is neither a section nor a key.
        const size_t close = FindLastCharacter(body, ']');
        if (close != std::string::npos) {
            line.opens_section = true;
            // Trimmed and upper-cased so that section matching ignores case and surrounding
            // blanks.
            line.name = UpperCased(TrimmedBlanks(body.substr(1, close - 1)));
        }
        return line;
    }
    const size_t equals = body.find('=');
    // Only the text before the first '=' is the key, so an '=' inside a value does not change the
    // name.
    if (equals != std::string::npos) line.name = UpperCased(TrimmedBlanks(body.substr(0, equals)));
    return line;
}

std::vector<ControlLine> ControlLines(const std::string& text) {
    std::vector<ControlLine> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t newline = text.find('\n', start);
        // Each line keeps its '\n'; a last line without one runs to the end of the text, and an
        // empty text gives no lines.
        const size_t end = newline == std::string::npos ? text.size() : newline + 1;
        lines.push_back(LookedAt(text.substr(start, end - start)));
        start = end;
    }
    return lines;
}

std::string LineEnding(const std::string& line) {
    // A replaced key keeps its line's own ending; a last line without one gets none, and end_line
    // ends it later if something follows.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return "\r\n";
    return !line.empty() && line.back() == '\n' ? "\n" : "";
}

}  // namespace

std::string KeyValue::Line() const { return key + "=" + value; }

std::string ReleaseEntry::Section() const { return "[file" + std::to_string(number) + "]"; }
std::string ReleaseEntry::Label() const { return Section() + " " + name; }

std::vector<ReleaseEntry> ReadReleaseEntries(const std::string& control_text) {
    // On a text shorter than three bytes the comparison simply differs.
    if (control_text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        throw std::runtime_error(std::string(kControlFileName) +
                                 " starts with a UTF-8 byte-order mark: the program reads code page 936 text "
                                 "and would miss the first section; save it without one");
    const update::IniText ini = update::IniText::Parse(control_text);
    int32_t count = 0;
    // A count that does not parse or lies outside 0 to kMostFileEntries is refused before any
    // entry is looked at.
    if (!update::ParseIniInteger(ini.String("files", "count"), count) || count < 0 ||
        count > update::kMostFileEntries)
        throw std::runtime_error("[files] count is missing or not a number from 0 to " +
                                 std::to_string(update::kMostFileEntries));
    const update::TFileList files = update::ReadFileList(ini, nullptr);
    std::vector<ReleaseEntry> entries;
    for (int k = 1; k <= count; ++k) {
        const update::TFileDescription& file = files[static_cast<size_t>(k - 1)];
        ReleaseEntry entry;
        entry.number = k;
        // An empty url is refused, since no local file name could follow from it.
        if (file.URL.empty()) throw std::runtime_error(entry.Section() + " has no url (is the section missing?)");
        entry.name = update::LocalFileNameFromUrl(file.URL);
        if (!update::IsSafeLocalFileName(entry.name))
            throw std::runtime_error(entry.Section() + " url " + file.URL +
                                     " gives no safe local file name (empty, . or .., path or wildcard "
                                     "characters, a trailing dot or blank, or a device name such as CON or COM1)");
        entry.sha256 = file.Sha256;
        entry.file_size = file.FileSize;
        entries.push_back(entry);
    }
    return entries;
}

std::string WithSectionValues(const std::string& control_text, const std::vector<SectionValues>& sections) {
    // One "\r\n" anywhere makes every added line end in "\r\n"; otherwise added lines end in "\n".
    const std::string file_ending = control_text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::map<std::string, const SectionValues*> by_section;
    // Keyed by upper-cased name to match ControlLine::name; a section given twice keeps only the
    // later one.
    for (const SectionValues& section : sections) by_section[UpperCased(section.section)] = &section;
    const auto is_set = [](const SectionValues& section, const std::string& name) {
        for (const KeyValue& value : section.values)
            if (UpperCased(value.key) == name) return true;
        return false;
    };

    // The program reads a section where it first appears: only there are the values set.
    const std::vector<ControlLine> lines = ControlLines(control_text);
    // owner[i] is the target section that line i belongs to, or null outside every target and in
    // any repeated appearance.
    std::vector<const SectionValues*> owner(lines.size(), nullptr);
    std::map<const SectionValues*, size_t> last_line;  // the header or the section's last key
    std::set<std::string> sections_seen;
    const SectionValues* current = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].opens_section) {
            const auto found = by_section.find(lines[i].name);
            // insert().second is true only the first time a name is met, so a second [file1]
            // header gets no owner and its keys are copied unchanged.
            const bool first = sections_seen.insert(lines[i].name).second;
            current = first && found != by_section.end() ? found->second : nullptr;
        }
        owner[i] = current;
        // Blank and comment lines leave this alone; for a section without keys it stays at the
        // header, so added keys follow the header.
        if (current && !lines[i].name.empty()) last_line[current] = i;
    }

    std::string result;
    // Holds each (section, key) already written, so every key appears once whether it was replaced
    // or added.
    std::set<std::pair<const SectionValues*, std::string>> filled;
    const auto end_line = [&] {
        // Ends a last line that had no ending before anything is appended after it.
        if (!result.empty() && result.back() != '\n') result += file_ending;
    };
    const auto add_missing = [&](const SectionValues& section) {
        for (const KeyValue& value : section.values) {
            if (!filled.insert({&section, UpperCased(value.key)}).second) continue;
            end_line();
            result += value.Line() + file_ending;
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const SectionValues* section = owner[i];
        const std::string& name = lines[i].name;
        // Headers, comments, blanks, keys not being set and lines outside a target section are
        // copied as they stand.
        if (section && !lines[i].opens_section && is_set(*section, name)) {
            // Replaced where it stands; a repeat of the key is dropped with its stale value.
            if (filled.insert({section, name}).second) {
                for (const KeyValue& value : section->values)
                    if (UpperCased(value.key) == name) result += value.Line() + LineEnding(lines[i].text);
            }
        } else {
            result += lines[i].text;
        }
        // Right after the section's last key, or its header, come the values the section did not
        // have.
        if (section && last_line[section] == i) add_missing(*section);
    }
    // A section the text lacks is added at its end.
    for (const SectionValues& section : sections) {
        // Sections already in the text got their values above; the others are appended with header
        // and values, in the order given.
        if (sections_seen.count(UpperCased(section.section))) continue;
        end_line();
        result += "[" + section.section + "]" + file_ending;
        add_missing(section);
    }
    return result;
}

std::string WithFileFacts(const std::string& control_text, const std::vector<ReleaseEntry>& entries) {
    std::vector<SectionValues> sections;
    for (const ReleaseEntry& entry : entries)
        sections.push_back({"file" + std::to_string(entry.number),
                            {{"sha256", entry.sha256}, {"filesize", std::to_string(entry.file_size)}}});
    const std::string result = WithSectionValues(control_text, sections);

    // The read-back catches text the program parses differently from LookedAt, such as a header it
    // reads otherwise.
    const std::vector<ReleaseEntry> read_back = ReadReleaseEntries(result);
    for (const ReleaseEntry& entry : entries) {
        const ReleaseEntry& read = read_back.at(static_cast<size_t>(entry.number - 1));
        if (read.sha256 != entry.sha256 || read.file_size != entry.file_size)
            throw std::runtime_error(entry.Label() +
                                     ": the program would not read the filled sha256 and filesize back; "
                                     "write the section header " + entry.Section() + " once, on a line of its own");
    }
    return result;
}
