/*
 * Lists where a program's leftovers are looked for on this machine. The folder roots are Program
 * Files, shared and per-profile application data, Start menus and desktops. The key roots are the
 * Software keys of the machine and of each user hive. It also lists the shortcut files below Start
 * menus and desktops, and registry entries that name a command (Run, RunOnce, App Paths, COM
 * servers). Further lists cover entries naming a CLSID where shell extensions register, and
 * Windows Installer's keys for a product code. Registry items are written "ROOT|path" or
 * "ROOT|path|value" and read through MachineView(); folders are deduplicated by canonical path,
 * keeping the first spelling.
 */
#include "leftover_places.h"

#include <windows.h>
#include <shlobj.h>

#include <cctype>

#include "file_system.h"
#include "installed_programs.h"
#include "known_folders.h"
#include "machine_views.h"
#include "matching.h"
#include "path_identity.h"
#include "registry_access.h"
#include "registry_item.h"
#include "registry_items.h"
#include "text_rules.h"
#include "user_sids.h"
#include "win32/handles.h"

namespace {

// Shortcuts lie at most this deep below a Start menu or desktop folder.
constexpr int kShortcutDepth = 6;

// Joined under each Software base to reach the CurrentVersion key of the machine, its 32-bit view
// or a user.
const char kCurrentVersion[] = "Microsoft\\Windows\\CurrentVersion";

// The users' hives that hold a user's own keys.
StringList UserHives() {
    // EnumUserSids fills every loaded hive. ".DEFAULT" and hives whose name contains "_CLASSES"
    // are dropped, compared upper-cased, so only users' main hives remain.
    StringList hives, users;
    EnumUserSids(hives, MachineView());
    for (const std::string& sid : hives) {
        const std::string upper = UpperCased(sid);
        if (upper != ".DEFAULT" && !ContainsExact(upper, "_CLASSES")) users.push_back(sid);
    }
    return users;
}

// An unknown root text and a key that cannot be opened for reading both give false.
bool KeyExists(const std::string& root_text, const std::string& path) {
    const RegistryRoot* root = FindRegistryRoot(root_text);
    RegistryKey key;
    return root && key.Open(root->key, path.c_str(), ViewAccess(KEY_READ, MachineView())) == ERROR_SUCCESS;
}

// "SOFTWARE" and, on 64-bit Windows, "SOFTWARE\Wow6432Node": the machine's two software keys as
// the machine view spells them.
StringList MachineSoftwareKeys() {
    StringList keys{"SOFTWARE"};
    // The 32-bit view's key is added only on 64-bit Windows and only when it exists.
    if (IsWindows64Bit() && KeyExists("HKLM", "SOFTWARE\\Wow6432Node")) keys.push_back("SOFTWARE\\Wow6432Node");
    return keys;
}

// Empty or missing folders are skipped, as are those without a canonical path. A folder is kept
// only when its canonical form is new, so folders and canonical_folders grow together, index for
// index; the kept spelling loses its trailing separators.
void AddFolder(StringList& folders, StringList& canonical_folders, const std::string& folder) {
    if (folder.empty() || !DirectoryExists(AccessPathOf(folder))) return;
    const std::string canonical = CanonicalPath(folder);
    if (!canonical.empty() && AddOnce(canonical_folders, canonical)) folders.push_back(WithoutTrailingSeparators(folder));
}

// The user profile's folders of one kind, from its root, in Windows Vista's layout.
StringList ProfileFolders(const char* const* relative_paths, std::size_t count) {
    // Profile-major order: every relative path for the first profile, then for the next, with the
    // profile root's environment variables expanded first.
    StringList folders;
    for (const std::string& profile : UserProfileRoots())
        for (std::size_t i = 0; i < count; ++i) folders.push_back(JoinPath(ExpandedText(profile), relative_paths[i]));
    return folders;
}

StringList ShortcutRoots() {
    static const char* const kProfileShortcutFolders[] = {
        "AppData\\Roaming\\Microsoft\\Windows\\Start Menu", "Desktop"};
    // The machine's common Start menu and desktop come first, then each profile's. The whole Start
    // Menu is searched, not only its Programs folder, which FindShortcuts reaches by descending.
    StringList roots{ShellFolder(CSIDL_COMMON_STARTMENU), ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY)};
    for (const std::string& folder : ProfileFolders(kProfileShortcutFolders, 2)) roots.push_back(folder);
    return roots;
}

// depth counts the subfolder levels still allowed: started at kShortcutDepth, the search covers
// the root's entries and six levels below it. Only names ending in ".lnk", in any letter case, are
// collected, and reparse points are never descended into.
void FindShortcuts(const std::string& folder, int depth, StringList& shortcuts) {
    ForEachFolderEntry(folder, [&](const std::string& path, bool descend) {
        if (descend) {
            if (depth > 0) FindShortcuts(path, depth - 1, shortcuts);
        } else if (path.size() > 4 && UpperCased(path.substr(path.size() - 4)) == ".LNK") {
            shortcuts.push_back(path);
        }
    });
}

// Every value of root\path that holds a command, as "ROOT|path|name".
void AddValueReferences(const std::string& root_text, const std::string& path, std::vector<FileReference>& found) {
    const RegistryRoot* root = FindRegistryRoot(root_text);
    if (!root) return;
    WalkValueNames(root->key, path, MachineView(), [&](const RegistryKey& key, const std::string& name) {
        // A value name holding the notation's separator cannot be written as an item.
        if (name.find('|') != std::string::npos) return;
        const std::string command = TrimmedValueText(key, name);
        // Values with empty or blank data are skipped; the last field is the flag AddKeyReferences
        // takes as component, false here.
        if (!command.empty()) found.push_back({root_text + "|" + path + "|" + name, command, false});
    });
}

// Every sub-key of root\path whose value (named by value_names, "" the default) in it or below
// one of sub_paths ("" the sub-key itself) holds a command, as "ROOT|path\sub-key". The list of
// sub-keys is read once, however many places below each are looked at.
void AddKeyReferences(const std::string& root_text, const std::string& path, const StringList& sub_paths,
                      const StringList& value_names, bool component, std::vector<FileReference>& found) {
    const RegistryRoot* root = FindRegistryRoot(root_text);
    if (!root) return;
    // The callback runs once per sub-key. Each sub-path is opened relative to the listed key, and
    // each named value there that holds text adds a reference to the sub-key itself. One key can
    // thus be reported more than once.
    WalkSubKeyNames(root->key, path, MachineView(), [&](const RegistryKey& list, const std::string& name) {
        for (const std::string& sub_path : sub_paths) {
            RegistryKey key;
            const std::string below = sub_path.empty() ? name : name + "\\" + sub_path;
            if (key.Open(list.Get(), below.c_str(), ViewAccess(KEY_READ, MachineView())) != ERROR_SUCCESS) continue;
            for (const std::string& value : value_names) {
                const std::string command = TrimmedValueText(key, value);
                // For a CLSID, the item is the CLSID key, not the InprocServer32 or LocalServer32
                // sub-key where the command was found.
                if (!command.empty()) found.push_back({root_text + "|" + path + "\\" + name, command, component});
            }
        }
    });
}

// "ROOT|Software path" of the machine (both views) and of every user.
StringList SoftwareBases() {
    // Unlike LeftoverKeyRoots, user bases are listed without checking that their Software key
    // exists.
    StringList bases;
    for (const std::string& software : MachineSoftwareKeys()) bases.push_back("HKLM|" + software);
    for (const std::string& sid : UserHives()) bases.push_back("HKU|" + sid + "\\Software");
    return bases;
}

// Only the shape is checked: 38 characters with braces at both ends, as in
// "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"; the characters inside are not.
bool IsClassId(const std::string& text) { return text.size() == 38 && text.front() == '{' && text.back() == '}'; }

// The CLSID an entry names: its data when that is one, else its own name; empty when neither.
std::string ClassIdOf(const std::string& name, const std::string& data) {
    // The data wins over the name, and the result is upper-cased, so one CLSID compares equal
    // however it was written. A value named by a CLSID with text as data gives its name; a value
    // whose data is a CLSID gives the data.
    if (IsClassId(data)) return UpperCased(data);
    return IsClassId(name) ? UpperCased(name) : std::string();
}

// Every value of root\path whose name or data is a CLSID, as "ROOT|path|name".
void AddClassValues(const std::string& root_text, const std::string& path, std::vector<ClassReference>& found) {
    const RegistryRoot* root = FindRegistryRoot(root_text);
    if (!root) return;
    WalkValueNames(root->key, path, MachineView(), [&](const RegistryKey& key, const std::string& name) {
        const std::string clsid = ClassIdOf(name, TrimmedValueText(key, name));
        // A value name containing "|" is dropped, as in AddValueReferences, because the item
        // notation could not hold it.
        if (!clsid.empty() && name.find('|') == std::string::npos) found.push_back({root_text + "|" + path + "|" + name, clsid});
    });
}

// Every sub-key of root\path whose name or default value is a CLSID, as "ROOT|path\sub-key".
void AddClassKeys(const std::string& root_text, const std::string& path, std::vector<ClassReference>& found) {
    const RegistryRoot* root = FindRegistryRoot(root_text);
    if (!root) return;
    WalkSubKeyNames(root->key, path, MachineView(), [&](const RegistryKey& list, const std::string& name) {
        RegistryKey key;
        std::string data;
        // A sub-key that cannot be opened is still judged by its name alone.
        if (key.Open(list.Get(), name.c_str(), ViewAccess(KEY_READ, MachineView())) == ERROR_SUCCESS) data = TrimmedValueText(key, "");
        const std::string clsid = ClassIdOf(name, data);
        if (!clsid.empty()) found.push_back({root_text + "|" + path + "\\" + name, clsid});
    });
}

// The product code's GUID as Windows Installer's keys are named (each group reversed).
std::string PackedProductCode(const std::string& product_code) {
    // Every non-hex character, braces and hyphens included, is dropped and the rest upper-cased.
    // Anything but 32 digits gives an empty result, for which InstallerProductKeys looks nothing
    // up.
    std::string hex;
    for (const char c : product_code)
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (hex.size() != 32) return std::string();
    // reversed(at, length) yields hex[at, at + length) backwards, read through reverse iterators.
    auto reversed = [&](std::size_t at, std::size_t length) { return std::string(hex.rbegin() + (32 - at - length), hex.rbegin() + (32 - at)); };
    // Traced on {12345678-9ABC-DEF0-1234-56789ABCDEF0}: the first three groups become "87654321",
    // "CBA9" and "0FED". The last 16 digits then swap within each pair, "123456789ABCDEF0" giving
    // "21436587A9CBED0F". The packed code is "87654321CBA90FED21436587A9CBED0F".
    std::string packed = reversed(0, 8) + reversed(8, 4) + reversed(12, 4);
    for (std::size_t at = 16; at < 32; at += 2) packed += hex.substr(at + 1, 1) + hex.substr(at, 1);
    return packed;
}

}  // namespace

void ForEachFolderEntry(const std::string& folder,
                        const std::function<void(const std::string& path, bool descend)>& visit) {
    // The search runs on the folder's access path, but each path handed to visit is built on
    // folder as given; a folder that cannot be searched visits nothing.
    WIN32_FIND_DATAA entry = {};
    FindHandle search(JoinPath(AccessPathOf(folder), "*").c_str(), entry);
    if (!search.IsOpen()) return;
    do {
        const std::string name = entry.cFileName;
        // descend is true only for a directory that is not a reparse point, so junctions and links
        // to folders are reported but never walked into.
        if (name == "." || name == "..") continue;
        visit(JoinPath(folder, name), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    } while (search.Next(entry));
}

StringList LeftoverFolderRoots() {
    static const char* const kProfileDataFolders[] = {
        "AppData\\Roaming", "AppData\\Local", "AppData\\LocalLow", "AppData\\Local\\Programs",
        "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", "Desktop"};
    // Program Files in both views, shared application data, the common Start menu programs and the
    // common desktop come first, each through MachinePathOf. If ProgramW6432 and ProgramFiles name
    // one folder, only the first is kept. AppData\Local\Programs is kept beside AppData\Local,
    // since their canonical paths differ.
    StringList roots, canonical;
    for (const std::string& folder :
         {EnvironmentVariable("ProgramW6432"), EnvironmentVariable("ProgramFiles(x86)"), EnvironmentVariable("ProgramFiles"),
          ShellFolder(CSIDL_COMMON_APPDATA), ShellFolder(CSIDL_COMMON_PROGRAMS),
          ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY)})
        AddFolder(roots, canonical, MachinePathOf(folder));
    // The array's count, six, comes from its size, so entries can be added without touching the
    // call.
    for (const std::string& folder : ProfileFolders(kProfileDataFolders, sizeof kProfileDataFolders / sizeof *kProfileDataFolders))
        AddFolder(roots, canonical, folder);
    return roots;
}

StringList LeftoverKeyRoots() {
    StringList roots;
    for (const std::string& software : MachineSoftwareKeys()) roots.push_back("HKLM|" + software);
    // A user hive is listed only when its Software key exists.
    for (const std::string& sid : UserHives())
        if (KeyExists("HKU", sid + "\\Software")) roots.push_back("HKU|" + sid + "\\Software");
    return roots;
}

StringList ShortcutFiles() {
    StringList shortcuts, folders, canonical;
    // Roots are checked and deduplicated before searching, so a folder reached by two spellings is
    // searched once and a missing one not at all.
    for (const std::string& root : ShortcutRoots()) AddFolder(folders, canonical, root);
    for (const std::string& folder : folders) FindShortcuts(folder, kShortcutDepth, shortcuts);
    return shortcuts;
}

std::vector<FileReference> FileReferences() {
    std::vector<FileReference> found;
    for (const std::string& base : SoftwareBases()) {
        // Each base is split at its first "|" into the root text and the Software path.
        const std::size_t bar = base.find('|');
        const std::string root = base.substr(0, bar), software = base.substr(bar + 1);
        const std::string current = software + "\\" + kCurrentVersion;
        AddValueReferences(root, current + "\\Run", found);
        AddValueReferences(root, current + "\\RunOnce", found);
        // Each App Paths sub-key adds a reference for its default value and another for Path, when
        // each holds text.
        AddKeyReferences(root, current + "\\App Paths", {""}, {"", "Path"}, false, found);
        // The 32-bit view's classes come with the base SOFTWARE\Wow6432Node (its Classes is
        // SOFTWARE\Classes\Wow6432Node).
        AddKeyReferences(root, software + "\\Classes\\CLSID", {"InprocServer32", "LocalServer32"}, {""}, true, found);
    }
    return found;
}

std::vector<ClassReference> ShellExtensionReferences() {
    static const char* const kShellObjects[] = {"*", "Directory", "Directory\\Background", "Folder",
                                                "AllFilesystemObjects", "Drive"};
    // Six shell objects times five handler kinds give thirty handler keys per base, beside the
    // four CurrentVersion places.
    static const char* const kHandlers[] = {"ContextMenuHandlers", "PropertySheetHandlers", "DragDropHandlers",
                                            "CopyHookHandlers", "ColumnHandlers"};
    std::vector<ClassReference> found;
    for (const std::string& base : SoftwareBases()) {
        const std::size_t bar = base.find('|');
        const std::string root = base.substr(0, bar), software = base.substr(bar + 1);
        const std::string current = software + "\\" + kCurrentVersion;
        AddClassValues(root, current + "\\Shell Extensions\\Approved", found);
        AddClassValues(root, current + "\\ShellServiceObjectDelayLoad", found);
        AddClassKeys(root, current + "\\Explorer\\ShellIconOverlayIdentifiers", found);
        AddClassKeys(root, current + "\\Explorer\\Browser Helper Objects", found);
        for (const char* object : kShellObjects)
            for (const char* handler : kHandlers)
                AddClassKeys(root, software + "\\Classes\\" + object + "\\shellex\\" + handler, found);
    }
    return found;
}

StringList InstallerProductKeys(const std::string& product_code) {
    StringList keys;
    const std::string packed = PackedProductCode(product_code);
    if (packed.empty()) return keys;
    auto add_if_there = [&](const std::string& root, const std::string& path) {
        if (KeyExists(root, path)) keys.push_back(root + "|" + path);
    };
    // HKLM's Installer Products and Features keys, the per-SID Products keys under UserData and
    // each user's own Products and Features keys are listed only when they exist.
    add_if_there("HKLM", "SOFTWARE\\Classes\\Installer\\Products\\" + packed);
    add_if_there("HKLM", "SOFTWARE\\Classes\\Installer\\Features\\" + packed);
    const std::string user_data = std::string("SOFTWARE\\") + kCurrentVersion + "\\Installer\\UserData";
    // Every SID key under UserData is tried, not only the users' hives.
    WalkSubKeyNames(HKEY_LOCAL_MACHINE, user_data, MachineView(), [&](const RegistryKey&, const std::string& sid) {
        add_if_there("HKLM", user_data + "\\" + sid + "\\Products\\" + packed);
    });
    for (const std::string& sid : UserHives()) {
        add_if_there("HKU", sid + "\\Software\\Microsoft\\Installer\\Products\\" + packed);
        add_if_there("HKU", sid + "\\Software\\Microsoft\\Installer\\Features\\" + packed);
    }
    const std::string upgrade_codes = "SOFTWARE\\Classes\\Installer\\UpgradeCodes";
    // An upgrade code key lists its products as values named by packed product code. When this
    // product's value is the only one and the key has no sub-keys, the whole key is listed.
    // Otherwise only the value is listed, as "HKLM|path|packed", so the other products' values
    // stay.
    WalkSubKeyNames(HKEY_LOCAL_MACHINE, upgrade_codes, MachineView(), [&](const RegistryKey& list, const std::string& code) {
        RegistryKey key;
        if (key.Open(list.Get(), code.c_str(), ViewAccess(KEY_READ, MachineView())) != ERROR_SUCCESS) return;
        if (!HasValue(key, packed)) return;
        const std::string path = upgrade_codes + "\\" + code;
        keys.push_back(CountValues(key) == 1 && CountSubKeys(key) == 0 ? "HKLM|" + path : "HKLM|" + path + "|" + packed);
    });
    return keys;
}
