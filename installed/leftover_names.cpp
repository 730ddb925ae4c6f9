/*
 * Derives the names a program is recognised by, and maps each kind of evidence to a confidence and
 * a shown reason. Display names lose trailing version and platform words, and publishers lose
 * legal suffixes. Executables lose ".exe", and uninstaller or setup names give nothing. NameKey
 * reduces any name to a lowercase key without separators; SameName, IsGenericName and
 * IsDistinctiveName all compare by that key. Text is walked with CharacterLength and
 * NextCharacter, so double-byte characters stay whole.
 */
#include "leftover_names.h"

#include <cctype>
#include <cstring>

#include "cp936_text.h"
#include "splitters.h"
#include "text_rules.h"

namespace {

// RuleOf searches this table in order; an evidence without a row would get the first row.
const EvidenceRule kEvidenceRules[] = {
    {Evidence::kSignature, Confidence::kHigh, "特征库记录 (确定)"},
    {Evidence::kRegistration, Confidence::kHigh, "程序的卸载登记"},
    {Evidence::kInstallerProduct, Confidence::kHigh, "Windows Installer 的产品登记"},
    {Evidence::kRegisteredFolder, Confidence::kHigh, "登记的安装文件夹"},
    {Evidence::kInsideFolder, Confidence::kHigh, "指向程序的安装文件夹"},
    {Evidence::kPublisherAndName, Confidence::kHigh, "发行者文件夹中以程序名命名"},
    {Evidence::kProductName, Confidence::kMedium, "以程序名命名"},
    {Evidence::kPublisherFolder, Confidence::kMedium, "发行者的文件夹, 不含其他产品"},
    {Evidence::kRegistrationName, Confidence::kMedium, "以卸载登记名命名"},
    {Evidence::kExecutableName, Confidence::kLow, "以程序文件名命名"},
};

// Names too common to recognise a program by, compared by NameKey.
const char* const kGenericNames[] = {
    "data",     "config",   "configuration", "settings", "update",   "updates",  "updater", "common",
    "commonfiles", "shared", "temp",      "tmp",      "cache",    "caches",   "logs",     "log",
    "backup",   "backups",  "plugins",   "addins",   "profiles", "users",    "user",     "default",
    "program",  "programs", "programfiles", "software", "applications", "application", "apps",
    "microsoft", "windows", "system",    "system32", "drivers",  "fonts",    "packages", "installer",
    "uninstall", "uninstaller", "setup", "install", "download", "downloads", "documents", "desktop",
    "startmenu", "launcher", "helper",   "service",  "tools",    "utilities", "games",  "local",
    "roaming",  "locallow", "programdata", "appdata", "crashreports", "crashdumps", "classes", "wow6432node",
    "policies", "clients", "wine", "registeredapplications", "odbc", "intel", "nvidia",
};

// Executables every installer family leaves, which name no program.
const char* const kGenericExecutables[] = {
    "unins", "uninst", "uninstall", "uninstaller", "setup", "install", "installer", "update", "updater",
    "helper", "launcher", "crashreporter", "maintenancetool",
};

// Matched against the end of the publisher without letter case, one suffix per pass of
// PublisherNameOf's loop.
const char* const kLegalSuffixes[] = {
    "inc", "incorporated", "ltd", "limited", "llc", "llp", "gmbh", "ag", "corp", "corporation", "co", "company",
    "sa", "sarl", "srl", "bv", "nv", "oy", "ab", "as", "pty", "plc", "kk", "有限公司", "股份有限公司", "有限责任公司",
    "公司",
};

// An optional leading "v", then a digit, then only digits, dots, hyphens or underscores: "v3",
// "2.1.0" and "2024" qualify, while "v" and "3D" do not.
bool IsVersionWord(const std::string& word) {
    std::string rest = word;
    if (!rest.empty() && (rest[0] == 'v' || rest[0] == 'V')) rest.erase(0, 1);
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) return false;
    for (const char c : rest)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

// Compared without letter case. "位" stands alone in the list because "(32 位)" splits into the
// words "(32" and "位)"; the first is caught as a version word once its bracket goes.
bool IsPlatformWord(const std::string& word) {
    static const char* const kWords[] = {"x64", "x86", "x86_64", "amd64", "arm64", "win32", "win64",
                                         "64-bit", "32-bit", "64bit", "32bit", "64位", "32位", "位", "bit"};
    for (const char* candidate : kWords)
        if (UpperCased(word) == UpperCased(candidate)) return true;
    return false;
}

// The words of a text, split at blanks.
StringList WordsOf(const std::string& text) { return SplitNames(text, " \t"); }

// Strips opening brackets from the front, and closing brackets, commas, semicolons and colons from
// the end, so "(x64)," becomes "x64"; a word of brackets only becomes empty.
std::string Unbracketed(const std::string& word) {
    std::size_t begin = 0, end = word.size();
    while (begin < end && std::strchr("([{", word[begin])) ++begin;
    while (end > begin && std::strchr(")]},;:", word[end - 1])) --end;
    return word.substr(begin, end - begin);
}

std::string Joined(const StringList& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// Drops trailing blanks, commas, dots, hyphens, underscores, semicolons and colons.
std::string WithoutTrailingPunctuation(std::string text) {
    while (!text.empty() && std::strchr(" ,.-_;:", text.back())) text.pop_back();
    return text;
}

}  // namespace

const char* ConfidenceWord(Confidence level) {
    switch (level) {
        case Confidence::kHigh: return "high";
        case Confidence::kMedium: return "medium";
        case Confidence::kLow: break;
    }
    return "low";
}

// An exact, case-sensitive match against ConfidenceWord, so "High" fails; on failure level is left
// as it was.
bool ParseConfidence(const std::string& word, Confidence& level) {
    for (const Confidence candidate : {Confidence::kHigh, Confidence::kMedium, Confidence::kLow})
        if (word == ConfidenceWord(candidate)) {
            level = candidate;
            return true;
        }
    return false;
}

const char* ConfidenceText(Confidence level) {
    switch (level) {
        case Confidence::kHigh: return "高";
        case Confidence::kMedium: return "中";
        case Confidence::kLow: break;
    }
    return "低";
}

const EvidenceRule& RuleOf(Evidence evidence) {
    for (const EvidenceRule& rule : kEvidenceRules)
        if (rule.evidence == evidence) return rule;
    return kEvidenceRules[0];
}

std::string ProductNameOf(const std::string& display_name) {
    StringList words = WordsOf(Trimmed(display_name));
    // Version and platform words at the end go; the first word always stays.
    while (words.size() > 1) {
        const std::string last = Unbracketed(words.back());
        if (last.empty() || IsVersionWord(last) || IsPlatformWord(last) || last == "-")
            words.pop_back();
        else
            break;
    }
    return WithoutTrailingPunctuation(Joined(words));
}

std::string PublisherNameOf(const std::string& publisher) {
    std::string text = Trimmed(publisher);
    // Repeats until a pass cuts nothing, so stacked suffixes all go. "Foo Co., Ltd." loses its
    // dot, then "Ltd", then ", " and "Co", leaving "Foo".
    for (bool cut = true; cut;) {
        cut = false;
        text = WithoutTrailingPunctuation(text);
        for (const char* suffix : kLegalSuffixes) {
            const std::size_t length = std::strlen(suffix);
            // A suffix as long as the whole text is never cut, so a publisher named just "Inc"
            // stays.
            if (text.size() <= length) continue;
            const std::string ending = text.substr(text.size() - length);
            if (UpperCased(ending) != UpperCased(suffix)) continue;
            // A Latin suffix is a word of its own; a Chinese one may follow the name directly.
            const char before = text[text.size() - length - 1];
            // "Foo Lab" ends in "ab" right after "L", so it keeps it, while "Foo AB" loses it.
            const bool latin = std::isalpha(static_cast<unsigned char>(suffix[0])) != 0;
            if (latin && before != ' ' && before != ',' && before != '.') continue;
            text.erase(text.size() - length);
            cut = true;
            break;
        }
    }
    return WithoutTrailingPunctuation(text);
}

std::string ExecutableNameOf(const std::string& file_name) {
    std::string name = file_name;
    // ".exe" is matched without letter case, but the returned name keeps its own case; a name of
    // just ".exe" is left whole.
    if (name.size() > 4 && UpperCased(name.substr(name.size() - 4)) == ".EXE") name.erase(name.size() - 4);
    const std::string key = NameKey(name);
    // Generic executables match as prefixes of the key: "unins000.exe" and "Updater-x64.exe" both
    // give an empty name.
    for (const char* generic : kGenericExecutables)
        if (key.compare(0, std::strlen(generic), generic) == 0) return std::string();
    return name;
}

bool IsDistinctiveName(const std::string& name) {
    const std::string key = NameKey(name);
    std::size_t characters = 0;
    // Characters are counted on the key, so separators do not count and a double-byte character
    // counts once. "记事本" has three and is not distinctive; "Foo-Bar" gives "foobar", six.
    for (std::size_t at = 0; at < key.size(); at = NextCharacter(key, at)) ++characters;
    return characters > 4 && !IsGenericName(name);
}

bool IsGenericName(const std::string& name) {
    const std::string key = NameKey(name);
    for (const char* generic : kGenericNames)
        if (key == generic) return true;
    return false;
}

std::string NameKey(const std::string& name) {
    std::string key;
    // A double-byte character is copied whole: its second byte can lie in the ASCII range, and
    // lowercasing it or dropping it as a separator would change the character.
    for (std::size_t at = 0; at < name.size(); at = NextCharacter(name, at)) {
        if (CharacterLength(name, at) == 2) {
            key.append(name, at, 2);
            continue;
        }
        const char c = name[at];
        // Blanks, dots, underscores, hyphens and tabs are dropped, so "Foo.Bar-Baz" gives
        // "foobarbaz".
        if (std::strchr(" ._-\t", c)) continue;
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

bool SameName(const std::string& item_name, const std::string& name) {
    // An empty name matches nothing, not even an item whose key is also empty, such as "...".
    return !name.empty() && NameKey(item_name) == NameKey(name);
}
