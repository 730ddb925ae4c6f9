/*
 * Parses one program's source text, written as UTF-8 "TAG: text" lines, into a ProgramSource. It
 * validates the encoding and splits the tagged lines, then reads the single KEY. Each other line
 * is converted to code page 936, prefixed with the key and a bar, and checked as a record of its
 * category. Every fault is logged at file:line, and success means that the FaultLog's count did
 * not grow during the call.
 */
#include "signature_source.h"

#include <set>

#include "catalogue_rules.h"
#include "category_files.h"
#include "code_page.h"
#include "splitters.h"
#include "text_rules.h"

namespace {

constexpr char kKeyTag[] = "KEY";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// One "TAG: text" line as written.
struct TaggedLine {
    std::string tag, value;
    std::size_t line = 0;
};

// Only the ASCII set below is allowed. A key with any other byte, including each byte of a
// multi-byte character, is refused on the first bad byte.
std::string KeyFault(const std::string& key) {
    if (key.empty()) return "empty KEY";
    for (char c : key) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) return "key \"" + key + "\" may hold only ASCII letters, digits, '.', '_' and '-'";
    }
    // GetCategoryFile takes the first MAPPED field holding a category name; field 0 must never be it.
    if (ContainsExact(key, "SID_")) return "key \"" + key + "\" must not contain SID_, which begins every file name";
    return "";
}

// The first character of a UTF-8 text that code page 936 lacks, for the message.
std::string FirstUnrepresentable(const std::string& utf8) {
    // Each character is converted on its own. If every character converts alone, the whole text is
    // returned.
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = Utf8CharacterLength(utf8, at);
        const std::string character = utf8.substr(at, length);
        std::string converted;
        if (!Utf8ToCp936(character, converted)) return character;
        at += length;
    }
    return utf8;
}

std::string Joined(const StringList& fields) {
    std::string text;
    for (const std::string& field : fields) text += (text.empty() ? "" : "|") + field;
    return text;
}

// What is wrong with one record's text (code page 936, key included), or empty.
std::string RecordFault(const CategoryLayout& category, const std::string& record) {
    // Bytes are taken as unsigned, so the lead and trail bytes of code page 936 characters (0x80
    // and above) pass, while tab, CR, LF and other bytes below 0x20 fail.
    for (unsigned char c : record)
        if (c < 0x20) return "control character in the text (tabs included)";
    if (HasUnclosedQuote(record)) return "unclosed quote: the rest of the record would read as one field";
    StringList fields;
    SplitByBar(record, fields);
    if (Joined(fields) != record)
        return "empty field (a bar at the start or end, or two bars in a row): fields are counted without "
               "empty ones";
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        // Field 0, the key, is skipped because KeyFault already limits its characters. front() and
        // back() are valid because empty fields were rejected above.
        if (field.front() == ' ' || field.back() == ' ')
            return "field " + std::to_string(i) + " " + Quoted(field) + " begins or ends with a blank";
    }
    const std::string fault = LayoutFault(category, fields);
    // The catalogue-only rules run only after the layout passes, so CatalogueFault can rely on the
    // field count.
    if (!fault.empty() || &category != &CatalogueLayout()) return fault;
    return CatalogueFault(record, fields);
}

// Blank lines and lines starting with # are skipped. Line numbers are 1-based. The split is at the
// first colon, so a value may itself contain colons and may be empty. The caller ignores the
// result, because the faults are counted anyway.
bool SplitTaggedLines(const std::string& display_name, const StringList& lines, std::vector<TaggedLine>& tagged,
                      FaultLog& faults) {
    bool ok = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trimmed(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            faults.Add(Place(display_name, i + 1), "expected \"CATEGORY: text\" or \"KEY: key\"");
            ok = false;
            continue;
        }
        tagged.push_back({Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)), i + 1});
    }
    return ok;
}

std::string KnownTags() {
    std::string text = kKeyTag;
    text += std::string(", ") + CatalogueLayout().code;
    for (const CategoryLayout& layout : RecordCategories()) text += std::string(", ") + layout.code;
    return text;
}

}  // namespace

bool ParseProgramSource(const std::string& display_name, const std::string& utf8_text, const std::string& type,
                        ProgramSource& program, FaultLog& faults) {
    const std::size_t faults_before = faults.Count();
    program = ProgramSource();
    program.type = type;

    std::string text = utf8_text;
    // The byte-order mark is removed so that the first tag is not read with it.
    if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
    StringList lines;
    SplitTextLines(text, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // One invalid line stops the whole parse, before any tag is read.
        if (!IsValidUtf8(lines[i])) {
            faults.Add(Place(display_name, i + 1), "not valid UTF-8");
            return false;
        }
    }
    std::vector<TaggedLine> tagged;
    SplitTaggedLines(display_name, lines, tagged, faults);

    // The key first: every record is prefixed with it.
    std::size_t key_line = 0;
    for (const TaggedLine& line : tagged) {
        if (line.tag != kKeyTag) continue;
        const std::string place = Place(display_name, line.line);
        // The first KEY line stays in force, and later ones are only reported. A faulty key is
        // still used, so its records are checked too.
        if (key_line) {
            faults.Add(place, "second KEY line (the first is at line " + std::to_string(key_line) + ")");
            continue;
        }
        key_line = line.line;
        program.key = line.value;
        program.key_place = place;
        const std::string fault = KeyFault(line.value);
        if (!fault.empty()) faults.Add(place, fault);
    }
    // Without a key no record can be built, so the parse stops here.
    if (!key_line) {
        faults.Add(display_name, "no KEY line: every program needs a key");
        return false;
    }

    std::size_t catalogue_line = 0;
    std::set<std::string> seen;
    for (const TaggedLine& line : tagged) {
        if (line.tag == kKeyTag) continue;
        const std::string place = Place(display_name, line.line);
        const CategoryLayout* category = FindSourceCategory(line.tag);
        if (!category) {
            faults.Add(place, "unknown category \"" + line.tag + "\" (known: " + KnownTags() + ")");
            continue;
        }
        if (line.value.empty()) {
            faults.Add(place, std::string("empty ") + category->code + " record");
            continue;
        }
        if (category == &CatalogueLayout()) {
            // A second LI line is reported and dropped; the first stays.
            if (catalogue_line) {
                faults.Add(place, "second LI line: a program has one catalogue line (the first is at line " +
                                      std::to_string(catalogue_line) + ")");
                continue;
            }
            catalogue_line = line.line;
        }
        std::string value;
        if (!Utf8ToCp936(line.value, value)) {
            faults.Add(place, "\"" + FirstUnrepresentable(line.value) + "\" has no form in code page 936");
            continue;
        }
        // For example, KEY "abc" with "PR: x.exe" gives the record "abc|x.exe", checked as a
        // two-field PR record.
        const std::string record = program.key + "|" + value;
        const std::string fault = RecordFault(*category, record);
        if (!fault.empty()) {
            faults.Add(place, fault);
            continue;
        }
        // Duplicates are found by category and converted text, so the same text under two
        // categories is allowed.
        if (!seen.insert(std::string(category->code) + "|" + value).second) {
            faults.Add(place, std::string("duplicate ") + category->code + " record");
            continue;
        }
        program.records.push_back({category, record, place});
    }
    if (!catalogue_line) faults.Add(display_name, "no LI line: every program needs its catalogue line");
    bool has_records = false;
    for (const SourceRecord& record : program.records)
        has_records = has_records || record.category != &CatalogueLayout();
    // This is reported only when nothing else failed, so a program whose records were all rejected
    // does not get this message on top.
    if (!has_records && faults.Count() == faults_before)
        faults.Add(display_name, "no records besides the catalogue line: a program needs at least one");
    // Faults from KeyFault and unknown tags also make the result false, even though parsing went
    // on.
    return faults.Count() == faults_before;
}
