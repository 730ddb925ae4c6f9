/*
 * Turns registry keys and the protected-key table's patterns into lists of upper-cased names, then
 * compares them name by name from the root. KeyNamesOf normalises what a caller writes.
 * ParsedPattern keeps placeholders such as "<hive>" as written and upper-cases every other name,
 * so NameMatches can tell a placeholder by its leading '<'. Match and StartsWith walk a key
 * against a pattern; Joined and Below build and cut such lists.
 */
#include "registry_key_pattern.h"

#include "splitters.h"
#include "text_rules.h"

namespace {

constexpr char kHive[] = "<hive>";
constexpr char kClassesHive[] = "<classes-hive>";
constexpr char kControlSet[] = "<controlset>";
constexpr char kAnyName[] = "<name>";
constexpr char kWholeTree[] = "**";

constexpr char kClassesHiveSuffix[] = "_CLASSES";

// True only when the name is longer than the suffix and ends with it: "S-1-5-21-X_CLASSES"
// matches, "_CLASSES" alone does not. The suffix is upper case, so this relies on names already
// upper-cased by KeyNamesOf.
bool IsClassesHiveName(const std::string& name) {
    const std::size_t suffix = sizeof kClassesHiveSuffix - 1;
    return name.size() > suffix && name.compare(name.size() - suffix, suffix, kClassesHiveSuffix) == 0;
}

bool IsControlSetName(const std::string& name) {
    if (name == "CURRENTCONTROLSET") return true;
    // "CONTROLSET" plus exactly three digits: "CONTROLSET001" passes, "CONTROLSET1" and
    // "CONTROLSET01A" fail.
    if (name.size() != 13 || name.compare(0, 10, "CONTROLSET") != 0) return false;
    for (std::size_t i = 10; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

// A plain name compares exactly, since both sides are upper-cased by now; a '<' name that is none
// of the placeholders matches nothing.
bool NameMatches(const std::string& name, const std::string& pattern) {
    if (pattern.empty() || pattern[0] != '<') return name == pattern;
    if (pattern == kAnyName) return true;
    if (pattern == kHive) return !IsClassesHiveName(name);
    if (pattern == kClassesHive) return IsClassesHiveName(name);
    return pattern == kControlSet && IsControlSetName(name);
}

std::string ShortRootName(const std::string& root) {
    const std::string upper = UpperCased(Trimmed(root));
    if (upper == "HKLM" || upper == "HKEY_LOCAL_MACHINE") return "HKLM";
    if (upper == "HKCU" || upper == "HKEY_CURRENT_USER") return "HKCU";
    if (upper == "HKU" || upper == "HKEY_USERS") return "HKU";
    if (upper == "HKCR" || upper == "HKEY_CLASSES_ROOT") return "HKCR";
    return "";
}

}  // namespace

KeyNames KeyNamesOf(const std::string& root, const std::string& key_path) {
    const std::string short_root = ShortRootName(root);
    if (short_root.empty()) return {};
    KeyNames names = {short_root};
    StringList parts;
    SplitByBackslash(key_path, parts);
    for (const std::string& part : parts) {
        const std::string name = UpperCased(Trimmed(part));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

KeyNames ParsedPattern(const std::string& text) {
    StringList parts;
    SplitByBackslash(text, parts);
    KeyNames names;
    // Placeholders must stay lower case as written, because NameMatches compares them with the
    // constants above.
    for (const std::string& part : parts) names.push_back(part[0] == '<' ? part : UpperCased(part));
    return names;
}

KeyNames Joined(const KeyNames& prefix, const KeyNames& pattern) {
    KeyNames names = prefix;
    names.insert(names.end(), pattern.begin(), pattern.end());
    return names;
}

PatternMatch Match(const KeyNames& key, const KeyNames& pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "**" ends the walk. A key longer than the fixed part lies below it: pattern {HKLM,
        // SOFTWARE, **} with key {HKLM, SOFTWARE, X} gives kBelowWholeTree, while {HKLM, SOFTWARE}
        // or {HKLM} gives kKeyOrAbove.
        if (pattern[i] == kWholeTree) return key.size() > i ? PatternMatch::kBelowWholeTree : PatternMatch::kKeyOrAbove;
        // The key ran out first, so it is an ancestor of the key the pattern names.
        if (i == key.size()) return PatternMatch::kKeyOrAbove;
        if (!NameMatches(key[i], pattern[i])) return PatternMatch::kNone;
    }
    // Every pattern name matched: an equal length is the key itself, while a longer key below a
    // pattern without "**" is no match.
    return key.size() == pattern.size() ? PatternMatch::kKeyOrAbove : PatternMatch::kNone;
}

bool StartsWith(const KeyNames& key, const KeyNames& pattern) {
    if (key.size() < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (!NameMatches(key[i], pattern[i])) return false;
    return true;
}

KeyNames Below(const KeyNames& key, std::size_t index) {
    return index < key.size() ? KeyNames(key.begin() + static_cast<std::ptrdiff_t>(index), key.end()) : KeyNames();
}

std::string UnquotedValueName(const std::string& field) {
    std::string name = field;
    // Blanking the quotes instead of erasing them lets one Trimmed call strip them together with
    // the blanks inside them. A lone '"' is both first and last character, so it also becomes "".
    if (!name.empty() && name.front() == '"' && name.back() == '"') {
        name.front() = ' ';
        name.back() = ' ';
    }
    return Trimmed(name);
}
