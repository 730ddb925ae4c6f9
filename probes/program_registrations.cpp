/*
 * Collects installed programs from the registry's uninstall keys and from Windows Installer's
 * product entries. Each program becomes its display name plus the canonical folders that its
 * install location, uninstaller and icon point to. ReadRegistration reads one key and keeps it
 * only when it has both a name and a folder; the walks above it choose which keys are read. Every
 * folder passes through CanonicalPath and IsVolumeRoot, so a drive root never becomes a program's
 * folder.
 */
#include "program_registrations.h"

#include <windows.h>

#include "command_path.h"
#include "file_system.h"
#include "matching.h"
#include "path_identity.h"
#include "registry_access.h"

namespace {

const char kUninstallPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kInstallerUserDataPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData";

// Blank paths, paths that do not resolve and volume roots are dropped, and AddOnce keeps each
// canonical folder only once.
void AddFolder(StringList& folders, const std::string& path) {
    if (Trimmed(path).empty()) return;
    const std::string canonical = CanonicalPath(path);
    if (!canonical.empty() && !IsVolumeRoot(canonical)) AddOnce(folders, canonical);
}

void ReadRegistration(HKEY parent, const std::string& name, REGSAM view, std::vector<ProgramRegistration>& found) {
    RegistryKey key;
    if (key.Open(parent, name.c_str(), KEY_READ | view) != ERROR_SUCCESS) return;
    ProgramRegistration registration;
    registration.display_name = TrimmedValueText(key, "DisplayName");
    if (registration.display_name.empty()) return;
    registration.folders = RegistrationFolders(TrimmedValueText(key, "InstallLocation"),
                                               TrimmedValueText(key, "UninstallString"),
                                               TrimmedValueText(key, "DisplayIcon"));
    // A registration that yields no folder is dropped along with its name.
    if (!registration.folders.empty()) found.push_back(registration);
}

// Every sub-key of root\path is one registration.
void ReadRegistrationsBelow(HKEY root, const std::string& path, REGSAM view,
                            std::vector<ProgramRegistration>& found) {
    RegistryKey list;
    if (list.Open(root, path.c_str(), KEY_READ | view) != ERROR_SUCCESS) return;
    for (DWORD index = 0, count = CountSubKeys(list); index < count; ++index) {
        const std::string name = SubKeyNameAt(list, index);
        // A sub-key whose name could not be read comes back empty and is skipped.
        if (!Trimmed(name).empty()) ReadRegistration(list.Get(), name, view, found);
    }
}

StringList SubKeyNames(HKEY root, const std::string& path, REGSAM view) {
    StringList names;
    RegistryKey key;
    if (key.Open(root, path.c_str(), KEY_READ | view) != ERROR_SUCCESS) return names;
    for (DWORD index = 0, count = CountSubKeys(key); index < count; ++index) {
        const std::string name = SubKeyNameAt(key, index);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

}  // namespace

std::string ExecutableFolderOf(const std::string& command) {
    const std::string path = CommandFilePath(command);
    if (!ContainsExact(path, ":\\")) return std::string();
    const std::size_t cut = LastSeparator(path);
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

StringList RegistrationFolders(const std::string& install_location, const std::string& uninstall_command,
                               const std::string& display_icon) {
    StringList folders;
    // InstallLocation, too, counts only when it holds a drive path.
    if (ContainsExact(install_location, ":\\")) AddFolder(folders, install_location);
    for (const std::string& command : {uninstall_command, display_icon}) AddFolder(folders, ExecutableFolderOf(command));
    return folders;
}

std::vector<ProgramRegistration> ReadProgramRegistrations() {
    std::vector<ProgramRegistration> found;
    // Both views: on 32-bit Windows the flags are ignored and the second pass repeats the first.
    for (const REGSAM view : {REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}}) {
        ReadRegistrationsBelow(HKEY_LOCAL_MACHINE, kUninstallPath, view, found);
        // Installer entries are read from UserData\<sid>\Products\<product>\InstallProperties, in
        // the same view as the uninstall key.
        for (const std::string& sid : SubKeyNames(HKEY_LOCAL_MACHINE, kInstallerUserDataPath, view))
            for (const std::string& product :
                 SubKeyNames(HKEY_LOCAL_MACHINE, std::string(kInstallerUserDataPath) + "\\" + sid + "\\Products", view)) {
                const std::string path = std::string(kInstallerUserDataPath) + "\\" + sid + "\\Products\\" + product;
                RegistryKey products;
                if (products.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ | view) == ERROR_SUCCESS)
                    ReadRegistration(products.Get(), "InstallProperties", view, found);
            }
    }
    // The current user's key and each loaded hive under HKEY_USERS are read without a view flag.
    // The current user's hive is also one of those under HKEY_USERS, so the same registration can
    // be listed twice, and nothing merges the copies.
    ReadRegistrationsBelow(HKEY_CURRENT_USER, kUninstallPath, 0, found);
    for (const std::string& hive : SubKeyNames(HKEY_USERS, "", 0))
        ReadRegistrationsBelow(HKEY_USERS, hive + "\\" + kUninstallPath, 0, found);
    return found;
}
