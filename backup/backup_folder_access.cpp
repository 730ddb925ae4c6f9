/*
 * Builds one protected access list (full control for the Administrators and SYSTEM, read and
 * execute for Users), applies it to backup folders, and checks who owns a backup folder or file.
 * BackupFolderAccess assembles the list and a security descriptor around it.
 * RestrictToAdministrators uses that descriptor when it creates a folder, and uses the bare list
 * when it re-secures a folder that already exists. IsOwnedByTrustedAccount reads an owner and
 * passes it, with the running user's SID taken from the process token, to IsTrustedBackupOwner.
 */
#include "backup_folder_access.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "file_system.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

// A well-known SID (the Administrators, SYSTEM, Users) in a buffer of its own.
class WellKnownSid {
public:
    explicit WellKnownSid(WELL_KNOWN_SID_TYPE type) {
        // On entry the size is the buffer's capacity, SECURITY_MAX_SID_SIZE, which fits any SID; a
        // failure leaves valid_ false, so Get yields null.
        DWORD size = sizeof bytes_;
        valid_ = CreateWellKnownSid(type, nullptr, bytes_, &size) != 0;
    }
    PSID Get() { return valid_ ? static_cast<PSID>(bytes_) : nullptr; }

private:
    BYTE bytes_[SECURITY_MAX_SID_SIZE] = {};
    bool valid_ = false;
};

// The user this process runs as.
class CurrentUser {
public:
    CurrentUser() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        KernelHandle owned(token);
        DWORD size = 0;
        // The first call, with no buffer, only learns the size TokenUser needs, so its failure is
        // expected. A size of 0 means the query failed, and the buffer is then cleared so that Sid
        // returns null.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        buffer_.resize(size);
        if (size == 0 || !GetTokenInformation(token, TokenUser, buffer_.data(), size, &size)) buffer_.clear();
    }
    // The SID points into buffer_, so it is usable only while this object lives.
    PSID Sid() const { return buffer_.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid; }

private:
    std::vector<BYTE> buffer_;
};

EXPLICIT_ACCESSA Grant(PSID sid, DWORD rights) {
    EXPLICIT_ACCESSA access = {};
    access.grfAccessPermissions = rights;
    // SET_ACCESS makes this entry replace any other access for the SID, and the inheritance flag
    // carries it on to subfolders and files.
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPSTR>(sid);
    return access;
}

bool Refuse(std::string* failure, const std::string& text) {
    if (failure) *failure = text;
    return false;
}

}  // namespace

std::string KestruneDataFolder() {
    char common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common))) return "";
    return JoinPath(common, "Kestrune");
}

BackupFolderAccess::BackupFolderAccess() {
    WellKnownSid administrators(WinBuiltinAdministratorsSid), system(WinLocalSystemSid), users(WinBuiltinUsersSid);
    if (!administrators.Get() || !system.Get() || !users.Get()) {
        failure_ = ErrorText("cannot name the Administrators, SYSTEM and Users");
        return;
    }
    EXPLICIT_ACCESSA entries[] = {Grant(administrators.Get(), GENERIC_ALL), Grant(system.Get(), GENERIC_ALL),
                                  Grant(users.Get(), GENERIC_READ | GENERIC_EXECUTE)};
    // The system allocates the list, and the destructor frees it with LocalFree; on failure acl_
    // is reset so that IsValid reports false.
    const DWORD made = SetEntriesInAclA(3, entries, nullptr, &acl_);
    if (made != ERROR_SUCCESS) {
        acl_ = nullptr;
        failure_ = ErrorText("cannot build the access list", made);
        return;
    }
    InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor_, TRUE, acl_, FALSE);
    // Marking the DACL protected keeps the parent folder's inheritable entries out, so only the
    // three entries above apply.
    SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

BackupFolderAccess::~BackupFolderAccess() {
    if (acl_) LocalFree(acl_);
}

bool RestrictToAdministrators(const std::string& folder, std::string* failure) {
    BackupFolderAccess access;
    WellKnownSid administrators(WinBuiltinAdministratorsSid);
    if (!access.IsValid()) return Refuse(failure, access.Failure());

    // A folder made here has the access from the start; one that was there gets it now.
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, access.Descriptor(), FALSE};
    const std::string path = WithoutTrailingSeparators(folder);
    const size_t parent = LastSeparator(path);
    // Parent folders are made first, with ordinary inherited access; only the last folder is
    // created with the descriptor.
    if (parent != std::string::npos) CreateDirectories(path.substr(0, parent));
    // An existing folder is not an error: it is re-secured below.
    if (!CreateDirectoryA(path.c_str(), &attributes) && !DirectoryExists(path))
        return Refuse(failure, ErrorText("cannot create " + path));

    // SetNamedSecurityInfoA takes a non-const name, hence the writable copy.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // Besides the list, this makes the Administrators the owner, so a folder that already existed
    // gets the same owner as a new one.
    const DWORD set = SetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                                PROTECTED_DACL_SECURITY_INFORMATION,
                                            administrators.Get(), nullptr, access.Acl(), nullptr);
    if (set != ERROR_SUCCESS) return Refuse(failure, ErrorText("cannot restrict the access to " + path, set));
    return true;
}

bool IsTrustedBackupOwner(PSID owner, PSID current_user) {
    if (!owner || !IsValidSid(owner)) return false;
    if (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid)) return true;
    return current_user && IsValidSid(current_user) && EqualSid(owner, current_user);
}

bool IsOwnedByTrustedAccount(const std::string& path, std::string* owner_text) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    PSID owner = nullptr;
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    const DWORD read = GetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                             nullptr, nullptr, nullptr, descriptor.Receive());
    if (read != ERROR_SUCCESS) return Refuse(owner_text, ErrorText("cannot read the owner of " + path, read));
    LocalMemory<LPSTR> text;
    // When the SID cannot be turned into a string, owner_text gets "?", but the rule is still
    // applied to the SID itself.
    if (owner_text) *owner_text = owner && ConvertSidToStringSidA(owner, text.Receive()) ? text.Get() : "?";
    // CurrentUser is built anew for each check, so the process token is read on every call.
    return IsTrustedBackupOwner(owner, CurrentUser().Sid());
}
