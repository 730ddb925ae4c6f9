/*
 * Pulls the text of every <Command> element out of a task definition by plain text search rather
 * than an XML parser. It decodes the five predefined entities and strips blanks and one pair of
 * surrounding quotes.
 */
#include "task_definition.h"

#include "text_rules.h"

namespace {

// "&amp;" and the other four predefined entities; anything else stays as written.
std::string DecodedEntities(const std::string& text) {
    static const struct {
        const char* entity;
        char character;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string decoded;
    // Scans left to right, taking a whole entity where one starts and otherwise copying one
    // character: "&amp;lt;" gives "&lt;", not "<".
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& known : kEntities) {
            const std::size_t length = std::char_traits<char>::length(known.entity);
            if (text.compare(at, length, known.entity) == 0) {
                decoded += known.character;
                at += length;
                replaced = true;
                break;
            }
        }
        if (!replaced) decoded += text[at++];
    }
    return decoded;
}

}  // namespace

StringList TaskCommands(const std::string& xml) {
    static const std::string kOpen = "<Command>", kClose = "</Command>";
    StringList commands;
    // The search resumes after each closing tag; an opening tag without a closing one ends the
    // scan.
    for (std::size_t at = xml.find(kOpen); at != std::string::npos; at = xml.find(kOpen, at)) {
        at += kOpen.size();
        const std::size_t end = xml.find(kClose, at);
        if (end == std::string::npos) break;
        std::string command = Trimmed(DecodedEntities(xml.substr(at, end - at)));
        // Only quotes at both ends are removed: "\"C:\\a b\\x.exe\"" gives C:\a b\x.exe.
        if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
            command = command.substr(1, command.size() - 2);
        // Commands that are empty once trimmed are left out.
        if (!command.empty()) commands.push_back(command);
        at = end + kClose.size();
    }
    return commands;
}
