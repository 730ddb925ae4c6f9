// One clean-up's backup: a folder <root>\<date-time> <program>\ that receives a copy of every
// item before it is deleted (files and folders with their attributes, registry keys and values
// as .reg files) and a manifest naming each item's kind, original location, view, stored copy
// and outcome. An item whose backup fails must not be deleted; the caller is told why.
//
// The manifest is written as the clean-up goes, so that a clean-up that stops half-way (ended,
// crashed, the power cut) leaves a backup that can be restored: an item's line is on the disk,
// after its copy, before the item is deleted; what became of it follows in a line of its own.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "registry_view.h"

enum class BackupKind { kFile, kFolder, kRegistryKey, kRegistryValue };

// An item's outcome until the clean-up has dealt with it: one that keeps it was stopped there.
constexpr char kBackedUp[] = "backed up";

struct BackupEntry {
    BackupKind kind;
    std::string location;  // path, or ROOT\key, or ROOT\key|value
    RegistryView view = RegistryView::kDefault;
    std::string stored;    // the copy's name inside the backup folder
    std::string outcome;   // kBackedUp, then what the clean-up did
};

// %ProgramData%\Kestrune\Backups (the all-users application data folder).
std::string DefaultBackupRoot();

class BackupStore {
public:
    // A new backup folder below root, named by the local time and the program, with an empty
    // manifest; nothing on failure.
    static std::optional<BackupStore> Create(const std::string& root, const std::string& program,
                                             std::string* failure);
    // The backup in folder (made by Create), to add further items to: a program's second
    // clean-up goes into its first one's backup, so one undo puts back both. Nothing, with the
    // reason, when its manifest cannot be read, is damaged or ends in a torn line.
    static std::optional<BackupStore> Continue(const std::string& folder, std::string* failure);

    const std::string& Folder() const { return folder_; }
    const std::vector<BackupEntry>& Entries() const { return entries_; }

    // Each returns the entry's index once the copy and its manifest line are on the disk, or -1
    // with the reason in failure (nothing is kept then). Files and folders are named as the
    // machine names them (see AccessPathOf).
    int BackUpFile(const std::string& path, std::string* failure);
    int BackUpFolder(const std::string& path, std::string* failure);
    int BackUpRegistryKey(HKEY root, const std::string& root_name, const std::string& sub_key, RegistryView view,
                          std::string* failure);
    int BackUpRegistryValue(HKEY root, const std::string& root_name, const std::string& sub_key,
                            const std::string& value_name, RegistryView view, std::string* failure);
    // What the clean-up then did with the item ("removed", "not removed: ..."), added to the
    // manifest as the item's outcome line. False with the reason when it cannot be written.
    bool NoteOutcome(int index, const std::string& outcome, std::string* failure = nullptr);

private:
    explicit BackupStore(std::string folder) : folder_(std::move(folder)) {}
    std::string NextStoredName(const std::string& extension);
    // Lists the item whose copy was made: its manifest line is written and flushed, or the copy
    // is removed again and -1 returned.
    int Add(BackupKind kind, const std::string& location, RegistryView view, const std::string& stored,
            std::string* failure);
    bool AppendToManifest(const std::string& line, std::string* failure);

    std::string folder_;  // with a trailing backslash
    std::vector<BackupEntry> entries_;
    // Set when a manifest line could not be written whole: the manifest can no longer be trusted
    // to end in a whole line, so no further item is backed up (nor deleted).
    std::string manifest_failure_;
};

const char* BackupKindName(BackupKind kind);

// The manifest's lines, each ending in CR LF: an item as "KIND<TAB>VIEW<TAB>STORED<TAB>backed up<TAB>
// LOCATION" (the form earlier versions wrote whole at the end, with the outcome in place of
// "backed up"), and its outcome later as "outcome<TAB>STORED<TAB>OUTCOME".
std::string ManifestEntryLine(const BackupEntry& entry);
std::string ManifestOutcomeLine(const std::string& stored, const std::string& outcome);
constexpr char kManifestOutcomeKind[] = "outcome";

// The bytes of every file in the folder and below it.
unsigned long long FolderTreeBytes(const std::string& folder);

// Keeps the newest backups below root: at most keep_count of them and, beyond the newest, no more
// than max_bytes in all; the newest is never removed. Returns the folders removed.
std::vector<std::string> PruneBackups(const std::string& root, size_t keep_count, unsigned long long max_bytes);
