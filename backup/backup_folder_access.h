// Who may change Kestrune's backups. Left alone, %ProgramData%\Kestrune would inherit the
// all-users folder's access, in which every user may create folders: anyone could plant a backup
// there whose manifest and .reg copies an administrator's restore would write into HKLM or
// System32. So the folder and the backup root get an access list of their own, not inherited:
// full control for the Administrators and SYSTEM, reading for Users; and a restore takes only a
// backup whose folder and manifest belong to the Administrators, SYSTEM or the user restoring.
#pragma once

#include <windows.h>

#include <string>

// %ProgramData%\Kestrune (the all-users application data folder); empty when unknown.
std::string KestruneDataFolder();

// The access list above, passed on to everything in a folder, in a security descriptor that
// protects it from inheritance.
class BackupFolderAccess {
public:
    BackupFolderAccess();
    ~BackupFolderAccess();
    BackupFolderAccess(const BackupFolderAccess&) = delete;
    BackupFolderAccess& operator=(const BackupFolderAccess&) = delete;

    // False, with the reason, when the list could not be built.
    bool IsValid() const { return acl_ != nullptr; }
    const std::string& Failure() const { return failure_; }
    PACL Acl() const { return acl_; }
    PSECURITY_DESCRIPTOR Descriptor() { return &descriptor_; }

private:
    PACL acl_ = nullptr;
    SECURITY_DESCRIPTOR descriptor_ = {};
    std::string failure_;
};

// Creates the folder (and those above it) when missing, then gives it the access above,
// protected from inheritance and passed on to everything in it, and the Administrators as its
// owner. False with the reason.
bool RestrictToAdministrators(const std::string& folder, std::string* failure);

// The owner rule: the Administrators, SYSTEM and the user restoring may own a backup. The user's
// own backup is trusted since a restore runs with that user's rights: it can put nothing where
// the user could not write anyway.
bool IsTrustedBackupOwner(PSID owner, PSID current_user);

// Whether the file or folder's owner passes the rule; owner_text gets the owner as an SID string,
// or why it could not be read (which fails the rule).
bool IsOwnedByTrustedAccount(const std::string& path, std::string* owner_text);
