// The clean-up's side of the backups: one backup folder per clean-up, a copy of every item and
// its manifest line on the disk just before it is deleted, each item's outcome added to the
// manifest after it, and old backups pruned at the end.
#pragma once

#include <optional>
#include <string>

#include "backup_store.h"
#include "removal.h"

// The newest backups kept, and their size beyond the newest one.
constexpr size_t kBackupsKept = 20;
constexpr unsigned long long kBackupBytesKept = 2ull << 30;

class CleanupBackup : public RemovalBackup {
public:
    // Opens root\<date-time> <program>\, or adds to the backup in folder when one is named
    // (BackupStore::Continue); when it cannot, Failure() says why and every item is refused a
    // backup, so nothing is deleted.
    CleanupBackup(const std::string& root, const std::string& program, const std::string& folder = std::string());

    bool BackUpFile(const std::string& path, std::string* failure) override;
    bool BackUpFolder(const std::string& path, std::string* failure) override;
    bool BackUpRegistryItem(const std::string& item, RegistryView view, std::string* failure) override;

    // The line the log shows for the item just handled, added to the manifest as its outcome.
    void NoteOutcome(const std::string& outcome);
    // Prunes older backups; false with the reason when an outcome could not be added to the
    // manifest (the items themselves are listed there all the same).
    bool Finish(std::string* failure);

    const std::string& Failure() const { return failure_; }
    std::string Folder() const { return store_ ? store_->Folder() : ""; }

private:
    bool Kept(int index, std::string* failure);

    std::string root_;
    std::optional<BackupStore> store_;
    std::string failure_;
    std::string outcome_failure_;  // the first outcome the manifest did not take
    int last_index_ = -1;
};
