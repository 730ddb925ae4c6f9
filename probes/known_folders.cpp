/*
 * Turns the folder variables of record paths into real folders. Machine folders come from
 * environment variables or shell folders. Per-user folders are found below every profile that
 * ProfileList in HKLM records. ExpandRecordPath parses a path and gives one path per folder found
 * for its variable. UserProfileRoots and UserProfileFolder read ProfileImagePath values and expand
 * the environment variables in them. Text is held in fixed MAX_PATH buffers, so a longer result is
 * dropped or left unexpanded.
 */
#include "known_folders.h"

#include <shlobj.h>
#include <windows.h>

#include "file_system.h"
#include "machine_views.h"
#include "matching.h"
#include "path_containment.h"
#include "path_identity.h"
#include "record_path_variables.h"
#include "registry_access.h"

namespace {

const char kProfileListPath[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

// The 64-bit folder's variable first: a 32-bit process on 64-bit Windows sees the (x86) folder
// through its CSIDL.
std::string FolderOf(const char* native_variable, int csidl) {
    const std::string native = EnvironmentVariable(native_variable);
    return native.empty() ? ShellFolder(csidl) : native;
}

// Any name other than the three tested here gets the Windows folder.
std::string MachineFolder(const std::string& name) {
    if (name == "PROGRAMDATA") return ShellFolder(CSIDL_COMMON_APPDATA);
    if (name == "PROGRAMFILES") return FolderOf("ProgramW6432", CSIDL_PROGRAM_FILES);
    if (name == "COMMONPROGRAMFILES") return FolderOf("CommonProgramW6432", CSIDL_PROGRAM_FILES_COMMON);
    return MachineWindowsFolder();  // WINDIR, SYSTEMROOT
}

// Any name other than APPDATA and LOCALAPPDATA maps to the profile folder itself.
int UserFolderId(const std::string& name) {
    if (name == "APPDATA") return CSIDL_APPDATA;
    if (name == "LOCALAPPDATA") return CSIDL_LOCAL_APPDATA;
    return CSIDL_PROFILE;
}

// The per-user folder in every profile: where it lies below the current user's profile, it lies
// there below every profile; otherwise only the current user's is known.
StringList UserFolders(const std::string& name) {
    const std::string own = ShellFolder(UserFolderId(name)), own_profile = ShellFolder(CSIDL_PROFILE);
    if (own.empty()) return {};
    const std::string canonical_own = CanonicalPath(own), canonical_profile = CanonicalPath(own_profile);
    if (canonical_own != canonical_profile && !IsPathInside(canonical_own, canonical_profile)) return {own};
    // Example: own C:\Users\a\AppData\Roaming and profile C:\Users\a give below
    // "\AppData\Roaming", so root D:\Profiles\b yields D:\Profiles\b\AppData\Roaming.
    const std::string below = own.substr(WithoutTrailingSeparators(own_profile).size());
    StringList folders{own}, seen{canonical_own};
    for (const std::string& root : UserProfileRoots()) {
        const std::string folder = WithoutTrailingSeparators(root) + below;
        // Profiles without the folder are skipped. The canonical seen list drops the current
        // user's own profile when ProfileList lists it too.
        if (DirectoryExists(folder) && AddOnce(seen, CanonicalPath(folder))) folders.push_back(folder);
    }
    return folders;
}

}  // namespace

std::string ShellFolder(int csidl) {
    char path[MAX_PATH + 1] = {};
    return SUCCEEDED(SHGetFolderPathA(nullptr, csidl, nullptr, 0, path)) ? std::string(path) : std::string();
}

std::string EnvironmentVariable(const char* name) {
    char value[MAX_PATH + 1] = {};
    // Zero means the variable is unset. A value larger than MAX_PATH is the size the call needed,
    // so a value that did not fit gives empty text.
    const DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
    return length > 0 && length <= MAX_PATH ? std::string(value, length) : std::string();
}

std::string ExpandedText(const std::string& text) {
    char value[MAX_PATH + 1] = {};
    const DWORD length = ExpandEnvironmentStringsA(text.c_str(), value, MAX_PATH);
    // When the expansion does not fit, the text is returned unexpanded rather than cut short.
    return length > 0 && length <= MAX_PATH ? std::string(value) : text;
}

StringList UserProfileRoots() {
    StringList roots;
    RegistryKey list;
    if (list.Open(HKEY_LOCAL_MACHINE, kProfileListPath, KEY_READ) != ERROR_SUCCESS) return roots;
    // Profiles whose key does not open or that lack ProfileImagePath are skipped. Roots are not
    // deduplicated here.
    for (DWORD index = 0, count = CountSubKeys(list); index < count; ++index) {
        RegistryKey profile;
        if (profile.Open(list.Get(), SubKeyNameAt(list, index).c_str(), KEY_READ) != ERROR_SUCCESS) continue;
        std::string image;
        if (ReadValueText(profile, "ProfileImagePath", image) && !image.empty()) roots.push_back(ExpandedText(image));
    }
    return roots;
}

std::string UserProfileFolder(const std::string& sid) {
    RegistryKey profile;
    std::string image;
    // An empty sid returns empty text before ProfileList is opened.
    if (sid.empty() || profile.Open(HKEY_LOCAL_MACHINE, (std::string(kProfileListPath) + "\\" + sid).c_str(),
                                    KEY_READ) != ERROR_SUCCESS ||
        !ReadValueText(profile, "ProfileImagePath", image) || Trimmed(image).empty())
        return "";
    return ExpandedText(Trimmed(image));
}

StringList ExpandRecordPath(const std::string& path) {
    RecordPath parsed;
    std::string fault;
    // An unparseable path gives no paths, and a path without a variable is returned as written.
    if (!ParseRecordPath(path, parsed, fault)) return {};
    if (!parsed.variable) return {path};
    const std::string name = parsed.variable->name;
    const StringList folders =
        parsed.variable->scope == PathVariableScope::kPerUser ? UserFolders(name) : StringList{MachineFolder(name)};
    StringList paths;
    // Folders whose lookup failed are empty and are dropped, so the result can be empty.
    for (const std::string& folder : folders)
        if (!folder.empty()) paths.push_back(WithoutTrailingSeparators(folder) + parsed.rest);
    return paths;
}
