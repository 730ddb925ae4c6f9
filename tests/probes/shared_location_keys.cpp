/*
 * Creates registry keys and string values at fixed paths for tests, and undoes them at scope exit,
 * using raw Win32 calls through a small handle wrapper that closes what it opened. CreatedParents
 * walks a path prefix by prefix and records each key it had to create. Later it deletes those keys
 * deepest first, once they hold nothing. ScopedRegistryKey and ScopedRegistryValue pair it with
 * removing their own key or value. A scoped guard narrows a key's access list and reopens it to
 * everyone afterwards.
 */
#include "shared_location_keys.h"

#include <sddl.h>
#include <shlwapi.h>

#include "check.h"

namespace {

// The fixtures do their own key handling so that they do not lean on the code under test.
class OpenKey {
public:
    OpenKey(HKEY root, const std::string& path, REGSAM access)
        : status_(RegOpenKeyExA(root, path.c_str(), 0, access, &key_)) {}
    ~OpenKey() {
        if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    LONG Status() const { return status_; }
    HKEY Get() const { return key_; }

private:
    // Must stay declared before status_. Members initialize in declaration order, so this is set
    // to null before RegOpenKeyExA writes the handle. In the other order, the opened handle would
    // be overwritten with null.
    HKEY key_ = nullptr;
    LONG status_;
};

// RegCreateKeyExA also opens a key that already exists, so this succeeds for existing keys too.
// Only the status is returned; the handle is closed at once.
LONG CreateAndClose(HKEY root, const std::string& path, REGSAM view_flag) {
    HKEY key = nullptr;
    const LONG status =
        RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_flag, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    return status;
}

// A key that cannot be opened or queried counts as not empty, so RemoveIfEmpty skips keys that are
// already gone or refused.
bool IsEmptyKey(HKEY root, const std::string& path, REGSAM view_flag) {
    OpenKey key(root, path, KEY_READ | view_flag);
    DWORD sub_keys = 1, values = 1;
    return key.Status() == ERROR_SUCCESS &&
           RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr, &values, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           sub_keys == 0 && values == 0;
}

// Sets the key's access list; a null list grants everyone everything.
LONG SetAccessList(HKEY root, const std::string& path, ACL* access_list, REGSAM view_flag) {
    // Needs only WRITE_DAC, which ScopedFullAccessRefusal leaves granted, so its destructor can
    // still rewrite the list.
    OpenKey key(root, path, WRITE_DAC | view_flag);
    if (key.Status() != ERROR_SUCCESS) return key.Status();
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, access_list, FALSE);
    return RegSetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, &descriptor);
}

}  // namespace

// Walks each backslash prefix: for A\B\C it checks A, then A\B, then the whole path (substr to
// npos), creating and recording the missing ones shallowest first. On a failure the keys created
// so far stay recorded, so RemoveIfEmpty still cleans them up. An empty path opens root itself and
// creates nothing.
LONG CreatedParents::Create(HKEY root, const std::string& path, REGSAM view_flag) {
    root_ = root;
    view_flag_ = view_flag;
    for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!KeyExists(root, prefix, view_flag)) {
            const LONG status = CreateAndClose(root, prefix, view_flag);
            if (status != ERROR_SUCCESS) return status;
            created_.push_back(prefix);
        }
        if (end == std::string::npos) return ERROR_SUCCESS;
    }
}

// Going from the back removes children before parents, so a parent emptied by its child's removal
// goes too. A key that gained other content stays.
void CreatedParents::RemoveIfEmpty() const {
    for (auto path = created_.rbegin(); path != created_.rend(); ++path)
        if (IsEmptyKey(root_, *path, view_flag_)) DeleteKeyInView(root_, *path, view_flag_);
}

ScopedRegistryKey::ScopedRegistryKey(HKEY root, const std::string& path) : root_(root), path_(path) {
    SHDeleteKeyA(root_, path_.c_str());  // a leftover of an earlier run
    CHECK_EQ(parents_.Create(root_, path_), ERROR_SUCCESS);
}

ScopedRegistryKey::~ScopedRegistryKey() {
    // The whole tree goes first, so the created ancestors can then be empty. The path itself, if
    // recorded, no longer opens and is skipped.
    SHDeleteKeyA(root_, path_.c_str());
    parents_.RemoveIfEmpty();
}

LONG ScopedRegistryKey::SetString(const std::string& name, const std::string& text) const {
    return SetStringValue(root_, path_, name, text);
}

ScopedRegistryValue::ScopedRegistryValue(HKEY root, const std::string& path, const std::string& name,
                                         const std::string& text, REGSAM view_flag)
    : root_(root), path_(path), name_(name), view_flag_(view_flag) {
    // Parents are created before the value is written. When the key itself is missing, it is
    // recorded and can go in the destructor.
    CHECK_EQ(parents_.Create(root_, path_, view_flag_), ERROR_SUCCESS);
    CHECK_EQ(SetStringValue(root_, path_, name_, text, view_flag_), ERROR_SUCCESS);
}

ScopedRegistryValue::~ScopedRegistryValue() {
    OpenKey key(root_, path_, KEY_SET_VALUE | view_flag_);
    // Only this value is deleted; the key stays unless it was created here and is now empty.
    if (key.Status() == ERROR_SUCCESS) RegDeleteValueA(key.Get(), name_.c_str());
    parents_.RemoveIfEmpty();
}

LONG SetStringValue(HKEY root, const std::string& path, const std::string& name, const std::string& text,
                    REGSAM view_flag) {
    const LONG created = CreateAndClose(root, path, view_flag);
    if (created != ERROR_SUCCESS) return created;
    OpenKey key(root, path, KEY_SET_VALUE | view_flag);
    if (key.Status() != ERROR_SUCCESS) return key.Status();
    // The byte count includes the terminating zero: "abc" is written as 4 bytes.
    return RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

bool KeyExists(HKEY root, const std::string& path, REGSAM view_flag) {
    // Any failure to open, including an access refusal, reads as not existing.
    return OpenKey(root, path, KEY_QUERY_VALUE | view_flag).Status() == ERROR_SUCCESS;
}

LONG DeleteKeyInView(HKEY root, const std::string& path, REGSAM view_flag) {
    if (view_flag == 0) return RegDeleteKeyA(root, path.c_str());
    // Windows XP's headers know no RegDeleteKeyEx: it is looked up.
    using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
    const auto delete_key_ex =
        reinterpret_cast<DeleteKeyEx>(GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegDeleteKeyExA"));
    return delete_key_ex ? delete_key_ex(root, path.c_str(), view_flag, 0) : ERROR_CALL_NOT_IMPLEMENTED;
}

bool ValueExists(HKEY root, const std::string& path, const std::string& name, REGSAM view_flag) {
    OpenKey key(root, path, KEY_QUERY_VALUE | view_flag);
    return key.Status() == ERROR_SUCCESS &&
           RegQueryValueExA(key.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::string CurrentUserHive() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
    // The union gives the buffer TOKEN_USER's alignment. The SID the structure points to is stored
    // after it in the same 256 bytes. A larger answer makes GetTokenInformation fail and the
    // result empty.
    union {
        TOKEN_USER user;
        char bytes[256];
    } info;
    DWORD length = 0;
    std::string hive;
    char* text = nullptr;
    if (GetTokenInformation(token, TokenUser, &info, sizeof info, &length) &&
        ConvertSidToStringSidA(info.user.User.Sid, &text)) {
        hive = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return hive;
}

ScopedFullAccessRefusal::ScopedFullAccessRefusal(HKEY root, const std::string& path, REGSAM view_flag)
    : root_(root), path_(path), view_flag_(view_flag) {
    SID_IDENTIFIER_AUTHORITY world_authority = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    CHECK(AllocateAndInitializeSid(&world_authority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    alignas(DWORD) char list_bytes[256];
    ACL* access_list = reinterpret_cast<ACL*>(list_bytes);
    CHECK(InitializeAcl(access_list, sizeof list_bytes, ACL_REVISION));
    // Reading and the access list itself stay granted, so the key can be looked at and given back.
    CHECK(AddAccessAllowedAce(access_list, ACL_REVISION, KEY_READ | WRITE_DAC, everyone));
    CHECK_EQ(SetAccessList(root_, path_, access_list, view_flag_), ERROR_SUCCESS);
    FreeSid(everyone);
}

// Writes a null list through the WRITE_DAC that is still granted; the status is ignored.
ScopedFullAccessRefusal::~ScopedFullAccessRefusal() { SetAccessList(root_, path_, nullptr, view_flag_); }
