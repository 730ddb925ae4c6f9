#include "registry_fixture.h"

#include <shlwapi.h>

#include "check.h"
#include "shared_location_keys.h"
#include "splitters.h"

namespace {

// The fixture does its own key handling so that it does not lean on the code under test.
// Keys are created one name at a time, relative to the one above: Wine's ANSI registry calls
// refuse a sub-key path of more than 255 characters as a whole.
LONG CreateKeyPath(HKEY root, const std::string& path, REGSAM view_flag, HKEY* kept = nullptr) {
    StringList names;
    SplitByBackslash(path, names);
    HKEY parent = root;
    LONG status = ERROR_SUCCESS;
    for (const std::string& name : names) {
        HKEY key = nullptr;
        status = RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_flag, nullptr, &key, nullptr);
        if (parent != root) RegCloseKey(parent);
        if (status != ERROR_SUCCESS) return status;
        parent = key;
    }
    if (kept)
        *kept = parent;
    else if (parent != root)
        RegCloseKey(parent);
    return status;
}

// Deletes root\path with everything below it, in the view. The 64-bit view is reached by full
// paths, each opened with the flag.
void DeleteKeyTree(HKEY root, const std::string& path, REGSAM view_flag) {
    if (view_flag == 0) {
        SHDeleteKeyA(root, path.c_str());
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view_flag, &key) != ERROR_SUCCESS) return;
    StringList children;
    char name[256];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.push_back(name);
    }
    RegCloseKey(key);
    for (const std::string& child : children) DeleteKeyTree(root, path + "\\" + child, view_flag);
    DeleteKeyInView(root, path, view_flag);
}

}  // namespace

ScopedTestKey::ScopedTestKey(HKEY root, const std::string& parent, RegistryView view)
    : root_(root),
      path_(parent + "\\KestruneTest-" + std::to_string(GetCurrentProcessId())),
      view_flag_(view == RegistryView::k64Bit ? KEY_WOW64_64KEY : 0) {
    DeleteKeyTree(root_, path_, view_flag_);  // a leftover of an earlier run with the same id
    CHECK_EQ(CreateKeyPath(root_, path_, view_flag_), ERROR_SUCCESS);
}

ScopedTestKey::~ScopedTestKey() { DeleteKeyTree(root_, path_, view_flag_); }

LONG ScopedTestKey::CreateKey(const std::string& sub_path) const {
    return CreateKeyPath(root_, *this / sub_path, view_flag_);
}

LONG ScopedTestKey::SetValue(const std::string& sub_path, const std::string& name, DWORD type,
                             const std::string& data) const {
    HKEY key = nullptr;
    const std::string path = sub_path.empty() ? path_ : *this / sub_path;
    LONG status = CreateKeyPath(root_, path, view_flag_, &key);
    if (status != ERROR_SUCCESS) return status;
    status = RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return status;
}

LONG ScopedTestKey::SetString(const std::string& sub_path, const std::string& name, const std::string& text) const {
    return SetValue(sub_path, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

bool ScopedTestKey::KeyExists(const std::string& sub_path) const {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root_, (*this / sub_path).c_str(), 0, KEY_READ | view_flag_, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}
