/*
 * Creates an uninstall key under HKLM named from the given name and the process id, so concurrent
 * test processes get distinct keys. Writes string values through Set and deletes the key in the
 * same view at scope exit.
 */
#include "uninstall_registration.h"

#include <windows.h>

#include "check.h"
#include "shared_location_keys.h"

UninstallRegistration::UninstallRegistration(const std::string& name, const std::string& display_name,
                                             unsigned long view_flag)
    : path_("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name + "-" +
            std::to_string(GetCurrentProcessId())),
      view_flag_(view_flag) {
    Set("DisplayName", display_name);
}

// DeleteKeyInView deletes a key without sub-keys, and Set adds only values, so the whole
// registration goes.
UninstallRegistration::~UninstallRegistration() { DeleteKeyInView(HKEY_LOCAL_MACHINE, path_, view_flag_); }

void UninstallRegistration::Set(const std::string& value_name, const std::string& text) const {
    HKEY key = nullptr;
    CHECK_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_flag_, nullptr, &key,
                             nullptr),
             ERROR_SUCCESS);
    // When creation fails, the check has already reported it and key is still null, so nothing is
    // written.
    if (!key) return;
    CHECK_EQ(RegSetValueExA(key, value_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1)),
             ERROR_SUCCESS);
    RegCloseKey(key);
}
