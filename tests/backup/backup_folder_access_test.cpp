// Who may change the backups, under Wine: the access list the backup folders get (the
// Administrators and SYSTEM in full, Users reading, protected from inheritance and passed on to
// everything below), a folder made or taken over with it, and the owner rule a restore applies,
// on real SIDs. Wine reports a file of its own Linux user as that user's and any other as
// Anonymous Logon's; a backup owned by another Linux user is refused end to end
// (tests/e2e/planted_backup.sh).
#include <windows.h>

#include <sddl.h>

#include <string>
#include <vector>

#include "backup_folder_access.h"
#include "check.h"
#include "file_system.h"
#include "item_snapshots.h"
#include "win32/handles.h"

namespace {

const char kRoot[] = "C:\\kestrune-folder-access";

std::vector<BYTE> SidBytes(const char* text) {
    LocalMemory<PSID> sid;
    if (!ConvertStringSidToSidA(text, sid.Receive())) return {};
    const BYTE* bytes = static_cast<const BYTE*>(sid.Get());
    return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid.Get()));
}

std::vector<BYTE> CurrentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    KernelHandle owned(token);
    BYTE buffer[256];
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    return std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
}

bool SidIs(PSID sid, const char* text) {
    const std::vector<BYTE> expected = SidBytes(text);
    return !expected.empty() && EqualSid(sid, const_cast<BYTE*>(expected.data()));
}

}  // namespace

TEST(the_backup_folders_access_list_is_the_administrators_and_systems_and_users_only_read) {
    BackupFolderAccess access;
    CHECK(access.IsValid());
    if (!access.IsValid()) return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    CHECK(GetSecurityDescriptorControl(access.Descriptor(), &control, &revision));
    CHECK(control & SE_DACL_PROTECTED);
    CHECK(control & SE_DACL_PRESENT);

    ACL_SIZE_INFORMATION size = {};
    CHECK(GetAclInformation(access.Acl(), &size, sizeof size, AclSizeInformation));
    CHECK_EQ(size.AceCount, DWORD(3));
    const struct {
        const char* sid;
        bool may_write;
    } expected[] = {{"S-1-5-32-544", true}, {"S-1-5-18", true}, {"S-1-5-32-545", false}};
    const DWORD writing = GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                          WRITE_OWNER | FILE_DELETE_CHILD;
    for (DWORD i = 0; i < size.AceCount && i < 3; ++i) {
        CONTEXT(expected[i].sid);
        ACCESS_ALLOWED_ACE* ace = nullptr;
        CHECK(GetAce(access.Acl(), i, reinterpret_cast<void**>(&ace)));
        if (!ace) continue;
        CHECK_EQ(ace->Header.AceType, BYTE(ACCESS_ALLOWED_ACE_TYPE));
        CHECK_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                 OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        CHECK(SidIs(&ace->SidStart, expected[i].sid));
        CHECK_EQ((ace->Mask & writing) != 0, expected[i].may_write);
        if (!expected[i].may_write) CHECK(ace->Mask & (GENERIC_READ | FILE_READ_DATA));
    }
}

TEST(a_backup_root_is_made_or_taken_over_with_that_access) {
    DeleteFolderTree(kRoot);
    std::string failure;
    const std::string made = std::string(kRoot) + "\\made\\Backups";
    CHECK(RestrictToAdministrators(made, &failure));
    CHECK(DirectoryExists(made));
    CreateDirectories(std::string(kRoot) + "\\there");
    CHECK(RestrictToAdministrators(std::string(kRoot) + "\\there", &failure));
    // A file in the folder's place: no folder, and the reason.
    WriteBytes(std::string(kRoot) + "\\blocked", "a file");
    CHECK(!RestrictToAdministrators(std::string(kRoot) + "\\blocked", &failure));
    CHECK(failure.find("cannot create " + std::string(kRoot) + "\\blocked") == 0);
    DeleteFolderTree(kRoot);
}

TEST(only_the_administrators_system_and_the_user_restoring_may_own_a_backup) {
    const std::vector<BYTE> user = CurrentUserSid();
    CHECK(!user.empty());
    const struct {
        const char* owner;
        bool trusted;
    } cases[] = {
        {"S-1-5-32-544", true},                  // the Administrators
        {"S-1-5-18", true},                      // SYSTEM
        {"S-1-5-21-11-22-33-1001", false},       // another user
        {"S-1-5-32-545", false},                 // Users
        {"S-1-1-0", false},                      // Everyone
        {"S-1-5-11", false},                     // Authenticated Users
    };
    for (const auto& row : cases) {
        CONTEXT(row.owner);
        std::vector<BYTE> owner = SidBytes(row.owner);
        CHECK(!owner.empty());
        CHECK_EQ(IsTrustedBackupOwner(owner.data(), const_cast<BYTE*>(user.data())), row.trusted);
    }
    std::vector<BYTE> self = user;
    CHECK(IsTrustedBackupOwner(self.data(), const_cast<BYTE*>(user.data())));
    CHECK(!IsTrustedBackupOwner(nullptr, const_cast<BYTE*>(user.data())));
    // What Wine reports as the owner of a folder made here passes the rule.
    DeleteFolderTree(kRoot);
    CreateDirectories(kRoot);
    std::string owner;
    CHECK(IsOwnedByTrustedAccount(kRoot, &owner));
    CHECK(owner.compare(0, 4, "S-1-") == 0);
    CHECK(!IsOwnedByTrustedAccount(std::string(kRoot) + "\\absent", &owner));
    CHECK(owner.find("cannot read the owner of") == 0);
    DeleteFolderTree(kRoot);
}
