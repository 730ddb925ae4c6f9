/*
 * Copies files, folders and registry items into a new timestamped backup folder and records each
 * one in manifest.txt. Create first secures the root, then makes the folder with an empty
 * manifest; Continue reopens a folder whose manifest is whole. Each BackUp method copies its item
 * to a numbered name, then Add appends the item's line; NoteOutcome later appends an outcome line
 * for the index Add returned. Copies reach the disk before their line is written, and once an
 * append fails, every later one is refused. PruneBackups removes older folders by count and total
 * size.
 */
#include "backup_store.h"

#include <algorithm>

#include "backup_catalogue.h"
#include "backup_folder_access.h"
#include "file_names.h"
#include "file_system.h"
#include "machine_views.h"
#include "path_containment.h"
#include "path_identity.h"
#include "registry_export.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

// The file's data on the disk, not only in the system's cache: a manifest line that names a copy
// must never reach the disk before the copy does.
bool FlushToDisk(const std::string& path) {
    // OPEN_EXISTING never creates the file; a copy that cannot be reopened for writing counts as
    // not flushed.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsOpen() && FlushFileBuffers(file.Get());
}

bool CopyFileToDisk(const std::string& from, const std::string& to) {
    // Passing TRUE makes the copy fail when the target exists, so a stored name is never
    // overwritten.
    return CopyFileA(from.c_str(), to.c_str(), TRUE) && FlushToDisk(to);
}

// A junction or symbolic link can be copied neither as a link (Wine makes none) nor through it
// (that would copy what it leads to, perhaps far outside): an item that is or holds one gets no
// copy, and so it is not deleted.
bool RefuseLink(const std::string& path, std::string* failure) {
    if (failure) *failure = "the backup cannot keep a link (junction or symbolic link): " + path;
    return false;
}

bool IsLink(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the reparse-point bit too, so it is tested first:
    // a path that cannot be read is not taken for a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A copy of the folder tree with the attributes of every file and folder.
bool CopyTree(const std::string& source, const std::string& target, std::string* failure) {
    const DWORD attributes = GetFileAttributesA(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (failure) *failure = ErrorText("cannot read the folder " + source);
        return false;
    }
    // The folder itself is checked as well as each entry inside it, so a link at any depth stops
    // the whole copy; BackUpFolder then deletes the partial tree.
    if (IsLink(attributes)) return RefuseLink(source, failure);
    if (!CreateDirectoryA(target.c_str(), nullptr)) {
        if (failure) *failure = ErrorText("cannot create " + target);
        return false;
    }
    WIN32_FIND_DATAA data;
    FindHandle search((source + "\\*").c_str(), data);
    if (search.IsOpen()) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            const std::string from = source + "\\" + name, to = target + "\\" + name;
            if (IsLink(data.dwFileAttributes)) return RefuseLink(from, failure);
            const bool copied = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CopyTree(from, to, failure)
                                                                                   : CopyFileToDisk(from, to);
            if (!copied) {
                if (failure && failure->empty()) *failure = ErrorText("cannot copy " + from);
                return false;
            }
        } while (search.Next(data));
    }
    // The source folder's attributes go onto the copy only after all its contents are in.
    SetFileAttributesA(target.c_str(), attributes);
    return true;
}

const char* ViewName(RegistryView view) {
    // These words fill the manifest's VIEW column.
    switch (view) {
        case RegistryView::k64Bit:
            return "64-bit";
        case RegistryView::k32Bit:
            return "32-bit";
        case RegistryView::kDefault:
            break;
    }
    return "default";
}

}  // namespace

unsigned long long FolderTreeBytes(const std::string& folder) {
    unsigned long long size = 0;
    WIN32_FIND_DATAA data;
    FindHandle search((folder + "\\*").c_str(), data);
    if (!search.IsOpen()) return 0;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        // Subfolders are summed recursively; a folder that cannot be listed adds 0.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            size += FolderTreeBytes(folder + "\\" + name);
        else
            size += (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    } while (search.Next(data));
    return size;
}

const char* BackupKindName(BackupKind kind) {
    switch (kind) {
        case BackupKind::kFile: return "file";
        case BackupKind::kFolder: return "folder";
        case BackupKind::kRegistryKey: return "key";
        case BackupKind::kRegistryValue: return "value";
    }
    return "?";
}

std::string DefaultBackupRoot() {
    const std::string data_folder = KestruneDataFolder();
    return data_folder.empty() ? "" : JoinPath(data_folder, "Backups");
}

std::optional<BackupStore> BackupStore::Create(const std::string& root, const std::string& program,
                                               std::string* failure) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    char stamp[32];
    // The time uses dashes, giving names of the form "yyyy-mm-dd hh-mm-ss", which sort in order of
    // age; PruneBackups relies on this.
    wsprintfA(stamp, "%04d-%02d-%02d %02d-%02d-%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
              now.wSecond);
    // The root, and Kestrune's data folder when it lies in it, are the administrators' alone
    // before anything goes into them; every parent folder is made, the backup's own must be new.
    const std::string data_folder = KestruneDataFolder();
    std::string reason;
    // Both paths are made canonical before comparing, so two spellings of the same folder still
    // count as inside.
    const bool in_data_folder =
        !data_folder.empty() && IsPathInside(CanonicalPath(root), CanonicalPath(data_folder));
    // The data folder is secured before the root below it; a failure in either means no backup is
    // made.
    if ((in_data_folder && !RestrictToAdministrators(data_folder, &reason)) ||
        !RestrictToAdministrators(root, &reason)) {
        if (failure) *failure = "cannot create the backup folder in " + root + ": " + reason;
        return std::nullopt;
    }
    const std::string base = JoinPath(root, stamp) + " " + NamePartFrom(program);
    std::string folder = base;
    // The plain name is tried first, then " (2)" up to " (99)": when " (99)" also exists, attempt
    // becomes 100 and the loop fails. Any error other than an existing folder fails at once.
    for (int attempt = 2; !CreateDirectoryA(folder.c_str(), nullptr); ++attempt) {
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 99) {
            if (failure) *failure = ErrorText("cannot create the backup folder " + folder);
            return std::nullopt;
        }
        folder = base + " (" + std::to_string(attempt) + ")";
    }
    // An empty manifest from the start: a clean-up that stops before its first item leaves a
    // backup of no items, not one without a manifest.
    const std::string manifest = JoinPath(folder, "manifest.txt");
    // CREATE_NEW makes an empty file, and the handle closes when file leaves scope.
    KernelHandle file(CreateFileA(manifest.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
    if (!file.IsOpen()) {
        if (failure) *failure = ErrorText("cannot create " + manifest);
        // The folder holds nothing yet, so RemoveDirectoryA can remove it.
        RemoveDirectoryA(folder.c_str());
        return std::nullopt;
    }
    return BackupStore(IncludeTrailingSeparator(folder));
}

std::optional<BackupStore> BackupStore::Continue(const std::string& folder, std::string* failure) {
    std::vector<ManifestLine> lines;
    if (!ReadManifest(folder, lines, failure)) return std::nullopt;
    BackupStore store(IncludeTrailingSeparator(folder));
    for (const ManifestLine& line : lines) {
        // A line that is no whole entry could be joined by the next one, or hides a copy's name.
        const char* fault = line.torn ? "its last line is torn" : !line.fault.empty() ? line.fault.c_str() : nullptr;
        if (fault) {
            if (failure) *failure = "cannot add to the backup " + folder + ": line " + std::to_string(line.number) + ", " + fault;
            return std::nullopt;
        }
        // entries_ takes every earlier entry, so NextStoredName continues the numbering after
        // them.
        store.entries_.push_back(line.entry);
    }
    return store;
}

std::string ManifestEntryLine(const BackupEntry& entry) {
    // Fields are tab separated and the line ends in CR LF, in the order ParseManifestLine reads:
    // kind, view, stored name, outcome, location.
    return std::string(BackupKindName(entry.kind)) + "\t" + ViewName(entry.view) + "\t" + entry.stored + "\t" +
           entry.outcome + "\t" + entry.location + "\r\n";
}

std::string ManifestOutcomeLine(const std::string& stored, const std::string& outcome) {
    // An outcome line names its item only by the stored name, which is how reading the manifest
    // attaches it to that item's line.
    return std::string(kManifestOutcomeKind) + "\t" + stored + "\t" + outcome + "\r\n";
}

bool BackupStore::AppendToManifest(const std::string& line, std::string* failure) {
    // Once one write has failed, every later append is refused with the same reason.
    if (!manifest_failure_.empty()) {
        if (failure) *failure = manifest_failure_;
        return false;
    }
    const std::string path = folder_ + "manifest.txt";
    // The file is opened for each line, and each line is flushed before success is reported.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD written = 0;
    const DWORD length = static_cast<DWORD>(line.size());
    if (file.IsOpen() && SetFilePointer(file.Get(), 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
        WriteFile(file.Get(), line.data(), length, &written, nullptr) && written == length &&
        FlushFileBuffers(file.Get()))
        return true;
    // Whatever part of the line was written ends in no line end: a later line would join it.
    manifest_failure_ = ErrorText("cannot write " + path);
    if (failure) *failure = manifest_failure_;
    return false;
}

std::string BackupStore::NextStoredName(const std::string& extension) {
    char name[16];
    // The number follows the count of recorded entries: with 3 entries the next copy is
    // "0004.file". A failed backup records nothing, so the next backup reuses its number.
    wsprintfA(name, "%04u", static_cast<unsigned>(entries_.size() + 1));
    return name + extension;
}

int BackupStore::Add(BackupKind kind, const std::string& location, RegistryView view, const std::string& stored,
                     std::string* failure) {
    const BackupEntry entry{kind, location, view, stored, kBackedUp};
    // A line end inside a name (a registry name may hold one) would split the item's line in two.
    const bool one_line = location.find_first_of("\r\n") == std::string::npos;
    if (!one_line && failure) *failure = "the name holds a line end, which the manifest cannot record";
    // When the line cannot be recorded, the copy made for it is removed, so no unrecorded copy
    // stays in the folder, and -1 tells the caller that no entry exists.
    if (!one_line || !AppendToManifest(ManifestEntryLine(entry), failure)) {
        const std::string copy = folder_ + stored;
        if (kind == BackupKind::kFolder)
            DeleteFolderTree(copy);
        else
            DeleteFileA(copy.c_str());
        return -1;
    }
    entries_.push_back(entry);
    // The returned index is the entry's position, which NoteOutcome takes.
    return static_cast<int>(entries_.size() - 1);
}

int BackupStore::BackUpFile(const std::string& path, std::string* failure) {
    const std::string stored = NextStoredName(".file");
    // A link is refused before any copying, so it is never followed. AccessPathOf gives the path
    // this process reaches the item by, while the manifest keeps the path as given.
    if (IsLink(GetFileAttributesA(AccessPathOf(path).c_str()))) {
        RefuseLink(path, failure);
        return -1;
    }
    if (!CopyFileToDisk(AccessPathOf(path), folder_ + stored)) {
        if (failure) *failure = ErrorText("cannot copy " + path + " into the backup");
        // A partial copy is removed, so the folder holds no unrecorded file.
        DeleteFileA((folder_ + stored).c_str());
        return -1;
    }
    return Add(BackupKind::kFile, path, RegistryView::kDefault, stored, failure);
}

int BackupStore::BackUpFolder(const std::string& path, std::string* failure) {
    const std::string stored = NextStoredName(".folder");
    std::string reason;
    if (!CopyTree(AccessPathOf(path), folder_ + stored, &reason)) {
        // The partly copied tree is removed before returning.
        DeleteFolderTree(folder_ + stored);
        if (failure) *failure = reason;
        return -1;
    }
    return Add(BackupKind::kFolder, path, RegistryView::kDefault, stored, failure);
}

int BackupStore::BackUpRegistryKey(HKEY root, const std::string& root_name, const std::string& sub_key,
                                   RegistryView view, std::string* failure) {
    std::wstring body;
    const std::string stored = NextStoredName(".reg");
    if (!ExportRegistryKey(root, root_name, sub_key, view, body, failure) ||
        !WriteRegFile(folder_ + stored, view, body, failure))
        return -1;
    // A key's location is "ROOT\sub key"; a value's location adds "|" and the value's name.
    return Add(BackupKind::kRegistryKey, root_name + "\\" + sub_key, view, stored, failure);
}

int BackupStore::BackUpRegistryValue(HKEY root, const std::string& root_name, const std::string& sub_key,
                                     const std::string& value_name, RegistryView view, std::string* failure) {
    std::wstring body;
    const std::string stored = NextStoredName(".reg");
    if (!ExportRegistryValue(root, root_name, sub_key, value_name, view, body, failure) ||
        !WriteRegFile(folder_ + stored, view, body, failure))
        return -1;
    return Add(BackupKind::kRegistryValue, root_name + "\\" + sub_key + "|" + value_name, view, stored, failure);
}

bool BackupStore::NoteOutcome(int index, const std::string& outcome, std::string* failure) {
    // An index outside the entries, such as the -1 a failed backup returns, is ignored and counts
    // as success.
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return true;
    std::string text = outcome;
    // Line ends become spaces so that the outcome stays on one manifest line.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    entries_[index].outcome = text;
    return AppendToManifest(ManifestOutcomeLine(entries_[index].stored, text), failure);
}

std::vector<std::string> PruneBackups(const std::string& root, size_t keep_count, unsigned long long max_bytes) {
    // Folder names begin with the date and time, so their order is their age.
    std::vector<std::string> folders;
    WIN32_FIND_DATAA data;
    {
        FindHandle search(JoinPath(root, "*").c_str(), data);
        if (search.IsOpen()) {
            do {
                const std::string name = data.cFileName;
                if (name != "." && name != ".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    folders.push_back(name);
            } while (search.Next(data));
        }
    }
    // Sorting in reverse puts the newest name first, since the names sort as their dates and times
    // do.
    std::sort(folders.rbegin(), folders.rend());
    std::vector<std::string> removed;
    unsigned long long total = 0;
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string path = JoinPath(root, folders[i]);
        // total includes every folder up to this one, removed ones too. With keep_count 2,
        // max_bytes 10 and sizes 6, 3 and 4, newest first, the second is kept (9) and the third is
        // removed, both by count and because 13 exceeds 10.
        total += FolderTreeBytes(path);
        if (i == 0) continue;  // the newest stays whatever its size
        // Even with a keep_count of 0, the newest folder is kept.
        if (i >= keep_count || total > max_bytes) {
            // Only folders whose deletion succeeded are reported as removed.
            if (DeleteFolderTree(path)) removed.push_back(path);
        }
    }
    return removed;
}
