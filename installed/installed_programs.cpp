/*
 * Lists the machine's installed programs by walking uninstall keys of HKLM in each search view and
 * of every user hive except the default and class hives. It then adds Windows Installer products
 * under UserData that no uninstall key covered. RegistrationReader keeps an upper-cased id set, so
 * a key is never added twice. Its product-code set stops an MSI product already read from its
 * uninstall key from being listed again, which is why ReadInstalledPrograms runs the uninstall
 * walks first. ReadRegistration turns each key into a row with its family and hidden flag, and the
 * rows end stably sorted by name.
 */
#include "installed_programs.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "command_path.h"
#include "file_system.h"
#include "file_version_text.h"
#include "machine_views.h"
#include "program_registrations.h"
#include "registry_access.h"
#include "text_rules.h"
#include "user_sids.h"

namespace {

const char kUninstallPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kInstallerUserDataPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData";

// A DWORD value; a text holding a number counts as well (some installers write EstimatedSize so).
unsigned long NumberValue(const RegistryKey& key, const char* name) {
    // A value that is not a four-byte DWORD falls through to the text reading. strtoul then takes
    // the leading digits, so "1024 KB" gives 1024 and text without leading digits gives 0.
    DWORD type = 0, number = 0, size = sizeof number;
    if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof number)
        return number;
    const std::string text = TrimmedValueText(key, name);
    return text.empty() ? 0 : std::strtoul(text.c_str(), nullptr, 10);
}

std::string UpperFileName(const std::string& path) {
    const std::size_t cut = LastSeparator(path);
    return UpperCased(cut == std::string::npos ? path : path.substr(cut + 1));
}

// An update, a hotfix or a part of another product, which the lists of installed programs hide.
bool IsHiddenRegistration(const RegistryKey& key, const InstalledProgram& program) {
    // A registration with no DisplayName counts as hidden too, so rows without a name stay out of
    // the visible list.
    if (program.name.empty() || NumberValue(key, "SystemComponent") == 1) return true;
    if (!TrimmedValueText(key, "ParentKeyName").empty()) return true;
    const std::string release = UpperCased(TrimmedValueText(key, "ReleaseType"));
    return ContainsExact(release, "UPDATE") || ContainsExact(release, "HOTFIX");
}

InstallerFamily FamilyOfRegistration(const RegistryKey& key, const std::string& key_name,
                                     const InstalledProgram& program) {
    RegistrationFacts facts;
    facts.key_name = key_name;
    facts.windows_installer = NumberValue(key, "WindowsInstaller") == 1;
    facts.inno_values = HasValue(key, "Inno Setup: App Path") || HasValue(key, "Inno Setup: Setup Version");
    facts.installshield_values = ContainsExact(UpperCased(TrimmedValueText(key, "LogFile")), "INSTALLSHIELD") ||
                                 HasValue(key, "InstallShield_UninstallString");
    facts.uninstall_command = program.uninstall_command;
    const std::string uninstaller = CommandFilePath(program.uninstall_command);
    facts.uninstaller_file = UpperFileName(uninstaller);
    // The version resource is read only for a path holding ":\". Otherwise the description stays
    // empty, and FamilyOf then counts an UNINSTALL.EXE or UNINST.EXE uninstaller as NSIS.
    if (ContainsExact(uninstaller, ":\\")) facts.uninstaller_description = FileVersionText(uninstaller, "FileDescription");
    return FamilyOf(facts);
}

// The registration in key, named key_name, found at id.
InstalledProgram ReadRegistration(const RegistryKey& key, const std::string& key_name, const std::string& id) {
    InstalledProgram program;
    program.id = id;
    program.name = TrimmedValueText(key, "DisplayName");
    program.publisher = TrimmedValueText(key, "Publisher");
    program.version = TrimmedValueText(key, "DisplayVersion");
    program.install_date = TrimmedValueText(key, "InstallDate");
    program.size_kb = NumberValue(key, "EstimatedSize");
    program.uninstall_command = TrimmedValueText(key, "UninstallString");
    program.quiet_uninstall_command = TrimmedValueText(key, "QuietUninstallString");
    program.folder = TrimmedValueText(key, "InstallLocation");
    const std::string icon = TrimmedValueText(key, "DisplayIcon");
    // guarded_folders is built from the registered InstallLocation before the fallbacks below
    // replace the folder.
    program.guarded_folders = RegistrationFolders(program.folder, program.uninstall_command, icon);
    // A folder without a drive part (empty or relative) is replaced by the uninstaller's folder,
    // and failing that by the icon's.
    if (!ContainsExact(program.folder, ":\\")) program.folder = ExecutableFolderOf(program.uninstall_command);
    if (program.folder.empty()) program.folder = ExecutableFolderOf(icon);
    // Trailing separators are dropped, but a root such as "C:\" keeps its three characters.
    while (program.folder.size() > 3 && (program.folder.back() == '\\' || program.folder.back() == '/'))
        program.folder.pop_back();
    program.family = FamilyOfRegistration(key, key_name, program);
    if (program.family == InstallerFamily::kWindowsInstaller)
        program.product_code = ProductCodeOf(key_name, program.uninstall_command);
    // Decided last because it needs the name read above.
    program.hidden = IsHiddenRegistration(key, program);
    return program;
}

// Collects rows over several walks. ReadList must run for every uninstall list before
// ReadInstallerProducts so that the product-code set is complete, and Take comes last because it
// moves the rows out.
class RegistrationReader {
public:
    // Every sub-key of root\list_path (spelled "root_text|list_path" in the notation) is a
    // registration.
    void ReadList(HKEY root, const std::string& root_text, const std::string& list_path, RegistryView view,
                  const std::string& user_sid) {
        WalkSubKeyNames(root, list_path, view, [&](const RegistryKey& list, const std::string& name) {
            RegistryKey key;
            if (key.Open(list.Get(), name.c_str(), ViewAccess(KEY_READ, view)) != ERROR_SUCCESS) return;
            const std::string id = MachineSpelling(root_text + "|" + list_path + "\\" + name, view);
            // The upper-cased id is the duplicate check: a key already read under the same id adds
            // no second row.
            if (!ids_.insert(UpperCased(id)).second) return;
            InstalledProgram program = ReadRegistration(key, name, id);
            program.user_sid = user_sid;
            // Recorded so that ReadInstallerProducts skips the product this row already covers.
            if (!program.product_code.empty()) product_codes_.insert(UpperCased(program.product_code));
            programs_.push_back(program);
        });
    }

    // Windows Installer's products of every hive that have no uninstall key of their own (the
    // uninstall key of a product is named by its product code).
    void ReadInstallerProducts(RegistryView view) {
        const std::string user_data = kInstallerUserDataPath;
        // Each sub-key of UserData is a SID, and its Products key holds one packed product code
        // per sub-key.
        WalkSubKeyNames(HKEY_LOCAL_MACHINE, user_data, view, [&](const RegistryKey&, const std::string& sid) {
            const std::string products = user_data + "\\" + sid + "\\Products";
            WalkSubKeyNames(HKEY_LOCAL_MACHINE, products, view, [&](const RegistryKey& list, const std::string& packed) {
                const std::string code = ProductCodeOfPacked(packed);
                // Names that are not packed codes are skipped, and so are products already listed.
                if (code.empty() || product_codes_.count(UpperCased(code))) return;
                RegistryKey key;
                const std::string properties = packed + "\\InstallProperties";
                if (key.Open(list.Get(), properties.c_str(), ViewAccess(KEY_READ, view)) != ERROR_SUCCESS) return;
                const std::string id = MachineSpelling("HKLM|" + products + "\\" + properties, view);
                if (!ids_.insert(UpperCased(id)).second) return;
                // The product code stands in as the key name. The family and code are then set to
                // Windows Installer whatever the properties say.
                InstalledProgram program = ReadRegistration(key, code, id);
                program.family = InstallerFamily::kWindowsInstaller;
                program.product_code = code;
                // Inserted so that the same product under another SID or view is listed only once.
                product_codes_.insert(UpperCased(code));
                programs_.push_back(program);
            });
        });
    }

    InstalledPrograms Take() { return std::move(programs_); }

private:
    InstalledPrograms programs_;
    std::set<std::string> ids_;            // upper-cased
    std::set<std::string> product_codes_;  // upper-cased
};

}  // namespace

std::string ProductCodeOfPacked(const std::string& packed) {
    // Windows Installer writes a product code's GUID with each group's characters reversed
    // (pairs swapped in the last two groups) and no punctuation.
    if (packed.size() != 32) return std::string();
    for (const char c : packed)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::string();
    // Reads packed from at to at+length backwards through reverse iterators:
    // rbegin()+(32-at-length) points at the slice's last character.
    auto reversed = [&](std::size_t at, std::size_t length) {
        return std::string(packed.rbegin() + (32 - at - length), packed.rbegin() + (32 - at));
    };
    std::string code = "{" + reversed(0, 8) + "-" + reversed(8, 4) + "-" + reversed(12, 4) + "-";
    for (std::size_t at = 16; at < 32; at += 2) {
        if (at == 20) code += "-";
        // Each pair is swapped, so the character at at+1 comes before the one at at.
        code += packed.substr(at + 1, 1) + packed.substr(at, 1);
    }
    return UpperCased(code + "}");
}

InstalledPrograms ReadInstalledPrograms() {
    RegistrationReader reader;
    // Uninstall keys first, so that a Windows Installer product with one is listed by it.
    for (const RegistryView view : SearchViews(MachineView()))
        reader.ReadList(HKEY_LOCAL_MACHINE, "HKLM", kUninstallPath, view, std::string());
    StringList hives;
    EnumUserSids(hives, MachineView());
    for (const std::string& sid : hives) {
        // The default user's hive and the per-user class hives hold no one's programs.
        if (UpperCased(sid) == ".DEFAULT" || ContainsExact(UpperCased(sid), "_CLASSES")) continue;
        // User hives are read in the machine view only, with the SID stored on each row.
        reader.ReadList(HKEY_USERS, "HKU", sid + "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                        MachineView(), sid);
    }
    for (const RegistryView view : SearchViews(MachineView())) reader.ReadInstallerProducts(view);
    InstalledPrograms programs = reader.Take();
    // Names compare case-insensitively, and stable_sort keeps the reading order (HKLM, users,
    // installer products) among equal names.
    std::stable_sort(programs.begin(), programs.end(), [](const InstalledProgram& a, const InstalledProgram& b) {
        return UpperCased(a.name) < UpperCased(b.name);
    });
    return programs;
}

const InstalledProgram* FindInstalledProgram(const InstalledPrograms& programs, const std::string& id) {
    // Linear and case-insensitive; the first match is returned.
    const std::string wanted = UpperCased(id);
    for (const InstalledProgram& program : programs)
        if (UpperCased(program.id) == wanted) return &program;
    return nullptr;
}
