/*
 * Decides whether a path, a registry item or a process may be removed or restored, and gives the
 * reason text when not. A guard is filled by one of the Refresh calls, which read the protected
 * folders, the system-file folders and the Windows folder and keep other programs' registrations;
 * until then every path check refuses. Path checks first make the machine path canonical and apply
 * location rules: volume roots, protected folders, and the host file system under Wine. Files then
 * go through the system-file and other-program rules, folders through the other-program rule only.
 * Registry checks parse the item and defer to the protected-name rules.
 */
#include "safety_guard.h"

#include <windows.h>

#include <utility>

#include "file_system.h"
#include "machine_views.h"
#include "matching.h"
#include "module_cache.h"
#include "path_containment.h"
#include "path_identity.h"
#include "protected_folders.h"
#include "protected_names.h"
#include "registry_item.h"
#include "system_file_owner.h"
#include "text_rules.h"

namespace {

// These are the reason texts carried by refused verdicts; Marked shows them in front of an item.
const char kInvalidPath[] = "无效路径";
const char kInvalidRegistryItem[] = "无效注册表项";
const char kVolumeRoot[] = "驱动器根目录";
const char kProtectedFolder[] = "系统或用户文件夹";
const char kSystemFile[] = "Windows 系统文件";
const char kHostFileSystem[] = "不在系统盘上 (Wine 映射的主机文件系统)";
const char kOtherProgram[] = "属于其他已安装程序: ";
const char kSystemProcess[] = "系统进程";
const char kOwnProcess[] = "本程序自身";

// Wine maps drive Z: to the Linux root and links profile folders into the Linux home: under
// Wine nothing off the system drive is ever touched.
bool RunsUnderWine() {
    // Probed once per process and cached in a function-local static. The probe looks for an export
    // that only Wine's ntdll provides.
    static const bool wine = GetModuleProc("ntdll.dll", "wine_get_version") != nullptr;
    return wine;
}

// The arguments are swapped on purpose: this is true when canonical is the folder itself or one of
// its ancestors, so deleting it would take the protected folder with it.
bool IsSameOrAbove(const std::string& canonical, const std::string& folder) {
    return IsPathAtOrInside(folder, canonical);
}

// A record matches when its second bar field contains the display name; records with fewer than
// two fields are passed over.
bool IsIdentifiedBy(const std::string& display_name, const StringList& identification_records) {
    StringList fields;
    for (const std::string& record : identification_records)
        if (SplitByBar(record, fields) && fields.size() >= 2 && TextContains(fields[1], display_name)) return true;
    return false;
}

std::string OwnImageName() {
    // The buffer is one byte longer than the size passed and zero-filled, so even a truncated path
    // ends in a zero.
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return FileNameOf(path);
}

}  // namespace

// Rebuilds all state on each call; registrations is taken by value so its folder lists can be
// filtered in place. Registrations that is_own accepts belong to the program being cleaned and are
// left out, so its own folders are not refused as another program's.
template <typename IsOwn>
void SafetyGuard::RefreshWith(const IsOwn& is_own, const StringList& own_names,
                              std::vector<ProgramRegistration> registrations) {
    protected_folders_ = ReadProtectedFolders();
    system_file_folders_ = ReadSystemFileFolders();
    windows_folder_ = CanonicalWindowsFolder();
    own_names_ = own_names;
    other_programs_.clear();
    for (ProgramRegistration& registration : registrations) {
        if (is_own(registration.display_name)) continue;
        // A registration whose folder is a protected one (an uninstaller in System32) adds nothing.
        StringList folders;
        // CheckLocation relies on protected_folders_ and windows_folder_ as set just above, so
        // those reads must come before this loop.
        for (const std::string& folder : registration.folders)
            if (CheckLocation(folder).allowed) folders.push_back(folder);
        registration.folders = folders;
        // A registration left with no allowed folder would protect nothing and is dropped.
        if (!folders.empty()) other_programs_.push_back(registration);
    }
    // Only from here on do the path checks stop refusing everything.
    refreshed_ = true;
}

void SafetyGuard::Refresh(const StringList& identification_records, const StringList& own_names) {
    // The own program is any registration whose display name is contained in the second field of
    // some identification record.
    RefreshWith([&](const std::string& name) { return IsIdentifiedBy(name, identification_records); }, own_names);
}

void SafetyGuard::RefreshForRegistration(const std::string& display_name, const StringList& own_names) {
    const std::string own = UpperCased(Trimmed(display_name));
    // Case-insensitive: only the given name is trimmed, and registration names are compared as
    // they stand.
    RefreshWith([&](const std::string& name) { return UpperCased(name) == own; }, own_names);
}

void SafetyGuard::RefreshForEveryProgram(std::vector<ProgramRegistration> registrations) {
    // Nothing counts as own and there are no own names, so every registration with an allowed
    // folder protects its folders.
    RefreshWith([](const std::string&) { return false; }, {}, std::move(registrations));
}

// Derives a guard for one program without reading the machine again: a copy with that program
// taken out of the other programs and own_names replaced. The name is matched as in
// RefreshForRegistration.
SafetyGuard SafetyGuard::ForRegistration(const std::string& display_name, const StringList& own_names) const {
    SafetyGuard guard = *this;
    guard.own_names_ = own_names;
    const std::string own = UpperCased(Trimmed(display_name));
    guard.other_programs_.clear();
    for (const ProgramRegistration& registration : other_programs_)
        if (UpperCased(registration.display_name) != own) guard.other_programs_.push_back(registration);
    return guard;
}

SafetyVerdict SafetyGuard::CheckLocation(const std::string& canonical) const {
    if (canonical.empty()) return SafetyVerdict::Refuse(kInvalidPath);
    if (IsVolumeRoot(canonical)) return SafetyVerdict::Refuse(kVolumeRoot);
    // Under Wine, a path whose first three characters (for example "C:\") differ exactly from the
    // Windows folder's is off the system drive and refused.
    if (RunsUnderWine() && !windows_folder_.empty() && canonical.compare(0, 3, windows_folder_, 0, 3) != 0)
        return SafetyVerdict::Refuse(kHostFileSystem);
    // Only a path at or above a protected folder is refused here; a path inside one passes this
    // check.
    for (const std::string& folder : protected_folders_)
        if (IsSameOrAbove(canonical, folder)) return SafetyVerdict::Refuse(kProtectedFolder);
    return SafetyVerdict::Allow();
}

SafetyVerdict SafetyGuard::CheckOtherPrograms(const std::string& canonical) const {
    // Another program's folder is refused from both sides: a path inside it, and the folder itself
    // or any folder above it.
    for (const ProgramRegistration& program : other_programs_)
        for (const std::string& folder : program.folders)
            if (IsSameOrAbove(canonical, folder) || IsPathInside(canonical, folder))
                return SafetyVerdict::Refuse(kOtherProgram + program.display_name);
    return SafetyVerdict::Allow();
}

SafetyVerdict SafetyGuard::CheckFolder(const std::string& path) const {
    // A guard that has not read the machine knows nothing to allow.
    if (!refreshed_) return SafetyVerdict::Refuse(kInvalidPath);
    // Rules compare canonical machine paths; reading the file itself goes through AccessPathOf.
    const std::string canonical = CanonicalPath(MachinePathOf(path));
    const SafetyVerdict location = CheckLocation(canonical);
    return location.allowed ? CheckOtherPrograms(canonical) : location;
}

SafetyVerdict SafetyGuard::CheckFile(const std::string& path) const {
    if (!refreshed_) return SafetyVerdict::Refuse(kInvalidPath);
    const std::string canonical = CanonicalPath(MachinePathOf(path));
    const SafetyVerdict location = CheckLocation(canonical);
    return location.allowed ? CheckOwnership(canonical, AccessPathOf(path)) : location;
}

// A folder being restored is checked for its location only; other programs' folders are not
// considered.
SafetyVerdict SafetyGuard::CheckRestoredFolder(const std::string& path) const {
    if (!refreshed_) return SafetyVerdict::Refuse(kInvalidPath);
    return CheckLocation(CanonicalPath(MachinePathOf(path)));
}

SafetyVerdict SafetyGuard::CheckRestoredFile(const std::string& path, const std::string& copy_path) const {
    if (!refreshed_) return SafetyVerdict::Refuse(kInvalidPath);
    const std::string canonical = CanonicalPath(MachinePathOf(path));
    const SafetyVerdict location = CheckLocation(canonical);
    // The content is judged from copy_path rather than from the path being restored to.
    return location.allowed ? CheckSystemFile(canonical, AccessPathOf(path), copy_path) : location;
}

SafetyVerdict SafetyGuard::CheckOwnership(const std::string& canonical, const std::string& path) const {
    // When checking before deletion, the content is read from the file itself.
    const SafetyVerdict system = CheckSystemFile(canonical, path, path);
    return system.allowed ? CheckOtherPrograms(canonical) : system;
}

SafetyVerdict SafetyGuard::CheckSystemFile(const std::string& canonical, const std::string& path,
                                           const std::string& content_path) const {
    if (IsWellKnownSystemFileName(FileNameOf(canonical))) return SafetyVerdict::Refuse(kSystemFile);
    if (IsProtectedBySystem(path)) return SafetyVerdict::Refuse(kSystemFile);
    // Windows' own files: in a system folder, and either made by the system's maker or a module
    // every program loads. A program's own file dropped there may still go.
    const std::size_t cut = LastSeparator(canonical);
    // A canonical path with no separator gives an empty folder.
    const std::string folder = cut == std::string::npos ? std::string() : canonical.substr(0, cut);
    bool in_windows = false;
    for (const std::string& system_folder : system_file_folders_)
        if (folder == system_folder) in_windows = true;
    // A file counts as in Windows when its parent folder is exactly one of the system-file
    // folders, or when it lies anywhere inside the Windows folder.
    if (!in_windows && IsPathInside(canonical, windows_folder_)) in_windows = true;
    if (in_windows && (IsSystemModuleName(FileNameOf(canonical)) || IsMadeBySystemMaker(content_path)))
        return SafetyVerdict::Refuse(kSystemFile);
    return SafetyVerdict::Allow();
}

SafetyVerdict SafetyGuard::CheckRegistryKey(const std::string& root_text, const std::string& key_path) const {
    if (IsProtectedRegistryKey(root_text, key_path)) {
        // The rules may name no reason, so a fixed text is used instead.
        const std::string reason = ProtectedRegistryKeyReason(root_text, key_path);
        return SafetyVerdict::Refuse(reason.empty() ? std::string("系统注册表项") : reason);
    }
    return SafetyVerdict::Allow();
}

SafetyVerdict SafetyGuard::CheckRegistryValue(const std::string& root_text, const std::string& key_path,
                                              const std::string& value_name) const {
    // Values are checked together with own_names_, which key checks do not use; an empty reason
    // means allowed.
    const std::string reason = ProtectedRegistryValueReason(root_text, key_path, value_name, own_names_);
    return reason.empty() ? SafetyVerdict::Allow() : SafetyVerdict::Refuse(reason);
}

SafetyVerdict SafetyGuard::CheckRegistryItem(const std::string& item) const {
    RegistryItem parsed;
    if (!ParseRegistryItem(item, parsed)) return SafetyVerdict::Refuse(kInvalidRegistryItem);
    return parsed.names_value ? CheckRegistryValue(parsed.root_text, parsed.key_path, parsed.value_name)
                              : CheckRegistryKey(parsed.root_text, parsed.key_path);
}

SafetyVerdict SafetyGuard::CheckRestoredRegistryItem(const std::string& item) const {
    RegistryItem parsed;
    if (!ParseRegistryItem(item, parsed)) return SafetyVerdict::Refuse(kInvalidRegistryItem);
    if (!parsed.names_value) return CheckRegistryKey(parsed.root_text, parsed.key_path);
    // When restoring, a value is refused only for Windows' own values; the own-names rules used
    // before deletion do not apply.
    const std::string reason = WindowsRegistryValueReason(parsed.root_text, parsed.key_path, parsed.value_name);
    return reason.empty() ? SafetyVerdict::Allow() : SafetyVerdict::Refuse(reason);
}

SafetyVerdict SafetyGuard::CheckProcess(const std::string& name, const std::string& image_path) const {
    if (IsSystemProcessName(name)) return SafetyVerdict::Refuse(kSystemProcess);
    // Compared by file name only: a process with this program's image name is refused wherever its
    // image lies.
    if (IsSameName(Trimmed(FileNameOf(name)), OwnImageName())) return SafetyVerdict::Refuse(kOwnProcess);
    // Where the image lies does not matter (a program may run from anywhere), whose it is does.
    if (!image_path.empty())
        return CheckOwnership(CanonicalPath(MachinePathOf(image_path)), AccessPathOf(image_path));
    // With no image path known, only the two name checks apply.
    return SafetyVerdict::Allow();
}

std::string SafetyGuard::Marked(const SafetyVerdict& verdict, const std::string& item) {
    // The reason goes in angle brackets in front of the item, followed by a space.
    return "<" + verdict.reason + "> " + item;
}

