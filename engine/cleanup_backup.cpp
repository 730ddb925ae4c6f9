/*
 * Adapts a BackupStore to the removal code's backup calls: each BackUp method copies one item
 * before it is deleted, and Kept records the store's index so that the next NoteOutcome writes the
 * logged line to that item's manifest entry. Without a store every copy fails with the
 * constructor's reason, and Finish prunes the root and reports the first outcome the manifest
 * refused.
 */
#include "cleanup_backup.h"

#include "registry_access.h"
#include "registry_item.h"
#include "registry_items.h"

namespace {

// Whether the key, or the value of it, is there to be copied.
bool RegistryItemPresent(const RegistryItem& item, RegistryView view) {
    RegistryKey key;
    // Opened for reading in the given view; a key that cannot be opened counts as absent, so
    // nothing is copied.
    if (key.Open(item.root, item.key_path.c_str(), QueryAccessMask(view)) != ERROR_SUCCESS) return false;
    return !item.names_value || HasValue(key, item.value_name);
}

}  // namespace

CleanupBackup::CleanupBackup(const std::string& root, const std::string& program, const std::string& folder)
    : root_(root) {
    // An empty folder starts a new backup under root, any other continues it; a failure leaves
    // store_ empty and its reason in failure_.
    store_ = folder.empty() ? BackupStore::Create(root, program, &failure_) : BackupStore::Continue(folder, &failure_);
}

bool CleanupBackup::Kept(int index, std::string* failure) {
    last_index_ = index;
    // A negative index is always false; the generic reason is written only when the store left
    // failure empty, so the store's own reason survives.
    return index >= 0 || (failure && failure->empty() && (*failure = "no copy was made", false));
}

bool CleanupBackup::BackUpFile(const std::string& path, std::string* failure) {
    if (!store_) return failure && (*failure = failure_, false);
    return Kept(store_->BackUpFile(path, failure), failure);
}

bool CleanupBackup::BackUpFolder(const std::string& path, std::string* failure) {
    if (!store_) return failure && (*failure = failure_, false);
    return Kept(store_->BackUpFolder(path, failure), failure);
}

bool CleanupBackup::BackUpRegistryItem(const std::string& text, RegistryView view, std::string* failure) {
    RegistryItem item;
    // An unparsable item, an absent one (tested before the store) or an unknown root needs no
    // copy, so true lets the removal go on.
    if (!ParseRegistryItem(text, item)) return true;  // nothing to copy
    // Another user's hive named by a record is fitted to the local one, as the deletion fits it:
    // the copy is of the key that goes, and the manifest names where it was.
    FitUserPath(item, view, FullAccessMask(view));
    if (!RegistryItemPresent(item, view)) return true;
    if (!store_) return failure && (*failure = failure_, false);
    const RegistryRoot* root = FindRegistryRoot(item.root_text);
    if (!root) return true;
    const int index = item.names_value ? store_->BackUpRegistryValue(item.root, root->editor_name, item.key_path,
                                                                      item.value_name, view, failure)
                                       : store_->BackUpRegistryKey(item.root, root->editor_name, item.key_path, view,
                                                                   failure);
    return Kept(index, failure);
}

void CleanupBackup::NoteOutcome(const std::string& outcome) {
    std::string failure;
    // Only an item whose copy was kept gets an outcome, and only the first manifest failure is
    // kept for Finish.
    if (store_ && last_index_ >= 0 && !store_->NoteOutcome(last_index_, outcome, &failure) &&
        outcome_failure_.empty())
        outcome_failure_ = failure;
    // Reset so the next item's line never lands on this entry when that item makes no copy.
    last_index_ = -1;
}

bool CleanupBackup::Finish(std::string* failure) {
    if (!store_) return true;
    // The 20 newest backups stay, and beyond the newest at most 2ull << 30 = 2,147,483,648 bytes
    // of them.
    PruneBackups(root_, kBackupsKept, kBackupBytesKept);
    if (outcome_failure_.empty()) return true;
    if (failure) *failure = outcome_failure_;
    return false;
}
