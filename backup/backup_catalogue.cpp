/*
 * Reads a folder of backups: each backup is a subfolder named by a "yyyy-mm-dd hh-mm-ss" stamp,
 * optionally followed by a space and a program name, holding numbered copies and a manifest.txt.
 * ListBackups walks those subfolders newest first, counting each manifest's lines that are not
 * torn and the folder's bytes; FindBackupFolder turns an id into its folder after rejecting ids
 * that could leave the root; ReadManifest splits the manifest into numbered lines, parsing each
 * with ParseManifestLine and folding outcome lines into earlier items. A faulty line is kept with
 * its fault instead of failing the read.
 */
#include "backup_catalogue.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "cp936_text.h"
#include "file_system.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

// Also the index of the space that must follow the stamp when a program name goes on.
constexpr size_t kStampLength = 19;  // "yyyy-mm-dd hh-mm-ss"

// Returns false so that a caller can set the reason and fail in one return; a null reason is
// skipped.
bool Refuse(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

// "yyyy-mm-dd hh-mm-ss" as "yyyy-mm-dd hh:mm:ss"; empty when the name does not begin with it.
std::string DateTimeOf(const std::string& name) {
    // A 'd' position takes any digit; every other character, the hyphens and the space at index
    // 10, must match exactly.
    const char pattern[] = "dddd-dd-dd dd-dd-dd";
    // Exactly 19 characters, or more with a space at index 19; anything else is not a backup name.
    if (name.size() < kStampLength || (name.size() > kStampLength && name[kStampLength] != ' ')) return "";
    for (size_t i = 0; i < kStampLength; ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (pattern[i] == 'd' ? !digit : name[i] != pattern[i]) return "";
    }
    std::string stamp = name.substr(0, kStampLength);
    // Indexes 13 and 16 are the hyphens between hours, minutes and seconds; the date's hyphens at
    // 4 and 7 stay.
    stamp[13] = stamp[16] = ':';
    return stamp;
}

// The copy's name as the backup gives it: digits, then the extension of its kind.
bool IsStoredName(const std::string& stored, BackupKind kind) {
    // Registry keys and registry values share the ".reg" extension.
    const char* extension = kind == BackupKind::kFile ? ".file" : kind == BackupKind::kFolder ? ".folder" : ".reg";
    const size_t dot = stored.find('.');
    // At least one digit before the first dot and exactly the extension after it, compared
    // case-sensitively: "12.file" passes, ".file", "1a.file" and "12.file.bak" do not.
    return dot != 0 && dot != std::string::npos && stored.compare(dot, std::string::npos, extension) == 0 &&
           std::all_of(stored.begin(), stored.begin() + dot, [](char c) { return c >= '0' && c <= '9'; });
}

// "C:\..." or "\\server\...": a restore never writes relative to its working folder.
bool IsFullPath(const std::string& path) {
    // A drive path needs at least "X:\", so "C:" and "C:foo" are refused; the other form must
    // begin with two backslashes.
    const bool drive = path.size() > 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       path[2] == '\\';
    return drive || path.compare(0, 2, "\\\\") == 0;
}

}  // namespace

std::vector<BackupSummary> ListBackups(const std::string& root) {
    std::vector<BackupSummary> backups;
    if (root.empty()) return backups;  // no backups folder: never the current drive's root
    WIN32_FIND_DATAA data;
    // The loop runs only if the search opened and stops when Next finds no more; "." and ".." fail
    // the stamp test.
    FindHandle search(JoinPath(root, "*").c_str(), data);
    for (bool more = search.IsOpen(); more; more = search.Next(data)) {
        const std::string name = data.cFileName;
        const std::string date_time = DateTimeOf(name);
        // Only folders whose names begin with the stamp count; a file with such a name is skipped.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || date_time.empty()) continue;
        BackupSummary backup;
        backup.id = name;
        backup.date_time = date_time;
        backup.program = name.size() > kStampLength ? name.substr(kStampLength + 1) : "";
        const std::string folder = JoinPath(root, name);
        std::vector<ManifestLine> lines;
        // An unreadable manifest leaves item_count as BackupSummary sets it, and the backup is
        // still listed.
        if (ReadManifest(folder, lines, nullptr))
            backup.item_count = static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                                               [](const ManifestLine& line) { return !line.torn; }));
        // Counts the whole tree, manifest included.
        backup.total_bytes = FolderTreeBytes(folder);
        backups.push_back(backup);
    }
    // The names begin with the date and time, so their order is their age.
    std::sort(backups.begin(), backups.end(),
              [](const BackupSummary& a, const BackupSummary& b) { return a.id > b.id; });
    return backups;
}

std::string FindBackupFolder(const std::string& root, const std::string& id, std::string* failure) {
    // Empty, ".", any separator, ".." or a drive colon could name something other than a direct
    // child of root, so such ids are refused.
    const bool unsafe = id.empty() || id == "." || FindCharacter(id, '\\') != std::string::npos ||
                        id.find('/') != std::string::npos || id.find("..") != std::string::npos ||
                        id.find(':') != std::string::npos;
    const std::string folder = JoinPath(root, id);
    // The checks run in this order and each refusal falls through to the empty return; a found
    // folder comes back with a trailing separator.
    if (root.empty())
        Refuse(failure, "no backups folder (the common application data folder is unknown)");
    else if (unsafe)
        Refuse(failure, "\"" + id + "\" is not a backup ID (the name of a folder in " + root + ")");
    else if (!DirectoryExists(folder))
        Refuse(failure, "no backup " + id + " in " + root);
    else
        return IncludeTrailingSeparator(folder);
    return "";
}

bool ParseManifestLine(const std::string& text, BackupEntry& entry, std::string* fault) {
    // Four fields end at a tab; the location is the rest. A tab is never part of a double-byte character.
    std::vector<std::string> fields;
    size_t start = 0;
    // Splits at no more than four tabs, so tabs in the location survive:
    // "file\tdefault\t12.file\tok\tC:\a\tb" gives the location "C:\a\tb". Fewer tabs give fewer
    // fields, which are refused with their count.
    for (size_t tab; fields.size() < 4 && (tab = text.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(text.substr(start, tab - start));
    fields.push_back(text.substr(start));
    if (fields.size() != 5)
        return Refuse(fault, std::to_string(fields.size()) + " fields, not KIND, VIEW, STORED, OUTCOME and LOCATION");

    // Parsed into a local and assigned only at the end, so a refused line leaves entry as it was.
    BackupEntry read;
    const BackupKind kinds[] = {BackupKind::kFile, BackupKind::kFolder, BackupKind::kRegistryKey,
                                BackupKind::kRegistryValue};
    // The spelling a manifest must use comes from BackupKindName.
    const BackupKind* kind = std::find_if(std::begin(kinds), std::end(kinds),
                                          [&](BackupKind k) { return fields[0] == BackupKindName(k); });
    if (kind == std::end(kinds)) return Refuse(fault, "unknown kind \"" + fields[0] + "\"");
    read.kind = *kind;
    if (fields[1] == "default")
        read.view = RegistryView::kDefault;
    else if (fields[1] == "64-bit")
        read.view = RegistryView::k64Bit;
    else if (fields[1] == "32-bit")
        read.view = RegistryView::k32Bit;
    else
        return Refuse(fault, "unknown view \"" + fields[1] + "\"");
    if (!IsStoredName(fields[2], read.kind))
        return Refuse(fault, "\"" + fields[2] + "\" is not the name of a " + fields[0] + "'s copy");
    read.stored = fields[2];
    read.outcome = fields[3];
    read.location = fields[4];
    // Files and folders need a full path; registry items need a backslash between root and key,
    // and values also a "|" before the value's name.
    const bool on_disk = read.kind == BackupKind::kFile || read.kind == BackupKind::kFolder;
    if (on_disk && !IsFullPath(read.location)) return Refuse(fault, "\"" + read.location + "\" is not a full path");
    if (!on_disk && FindCharacter(read.location, '\\') == std::string::npos)
        return Refuse(fault, "\"" + read.location + "\" is not ROOT\\key");
    if (read.kind == BackupKind::kRegistryValue && FindCharacter(read.location, '|') == std::string::npos)
        return Refuse(fault, "the value's location \"" + read.location + "\" has no \"|\" before its name");
    entry = read;
    return true;
}

namespace {

// "outcome<TAB>STORED<TAB>OUTCOME": the outcome goes to the latest earlier item of that copy.
void ApplyOutcome(const std::string& text, std::vector<ManifestLine>& lines, ManifestLine& line) {
    // STORED begins after the kind and its tab; OUTCOME is everything after the next tab, tabs
    // included.
    const size_t stored_start = std::strlen(kManifestOutcomeKind) + 1, tab = text.find('\t', stored_start);
    if (tab == std::string::npos) {
        line.fault = "an outcome line without OUTCOME";
        return;
    }
    const std::string stored = text.substr(stored_start, tab - stored_start);
    // Faulty items are skipped, and a later outcome for the same copy overwrites an earlier one.
    for (auto item = lines.rbegin(); item != lines.rend(); ++item) {
        if (item->fault.empty() && item->entry.stored == stored) {
            item->entry.outcome = text.substr(tab + 1);
            return;
        }
    }
    // The outcome line is then kept as a faulty line of its own.
    line.fault = "an outcome of \"" + stored + "\", which no earlier line lists";
}

}  // namespace

bool ReadManifest(const std::string& folder, std::vector<ManifestLine>& lines, std::string* failure) {
    const std::string path = JoinPath(folder, "manifest.txt");
    std::string text;
    if (!ReadWholeFile(path, text))
        return Refuse(failure, ErrorText("cannot read " + path));
    std::vector<ManifestLine> read;
    int number = 0;
    // A trailing '\r' is dropped, so CRLF and LF files read alike; the last piece without '\n' is
    // torn. A file ending in '\n' gives no empty extra line, since start then reaches the size.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        const bool torn = end == std::string::npos;
        if (torn) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        ManifestLine manifest_line;
        // Every physical line is counted, applied outcome lines too, so the numbers stay the
        // file's line numbers even though those lines are dropped.
        manifest_line.number = ++number;
        if (torn) {
            manifest_line.torn = true;
            manifest_line.fault = "the line ends before its line end";
        } else if (line.compare(0, std::strlen(kManifestOutcomeKind) + 1, std::string(kManifestOutcomeKind) + "\t") == 0) {
            ApplyOutcome(line, read, manifest_line);
            if (manifest_line.fault.empty()) continue;
        } else {
            // The result is not checked here: a non-empty fault marks the refused line.
            ParseManifestLine(line, manifest_line.entry, &manifest_line.fault);
        }
        read.push_back(manifest_line);
    }
    // lines changes only after a successful read, and an empty file gives true with no lines.
    lines = read;
    return true;
}
