/*
 * Lists the hive names under HKEY_USERS, and reads this process's user SID from its token.
 */
#include "user_sids.h"

#include <sddl.h>

#include <vector>

#include "matching.h"
#include "registry_access.h"
#include "win32/handles.h"

void EnumUserSids(StringList& list, RegistryView view) {
    WalkSubKeyNames(HKEY_USERS, std::string(), view, [&list](const RegistryKey&, const std::string& name) {
        const std::string hive = Trimmed(name);
        if (!hive.empty()) AddOnce(list, hive);
    });
}

std::string CurrentUserSid() {
    HANDLE token_handle = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token_handle)) return std::string();
    KernelHandle token(token_handle);
    DWORD size = 0;
    // This first call only asks for the size. A size of zero means the token gave nothing and is
    // refused below.
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    char* text = nullptr;
    if (size == 0 || !GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) ||
        !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return std::string();
    const std::string sid = text;
    // ConvertSidToStringSidA allocates the text for LocalFree, so it is freed once it has been
    // copied.
    LocalFree(text);
    return sid;
}
