/*
 * Tests the whole trace path on the live machine. It takes a snapshot, then acts as an installer
 * by hand: it adds folders and files, rewrites a file, adds keys in both registry views and
 * values, two uninstall registrations, a kernel driver service and a Start menu shortcut, and
 * writes some noise. It then takes a second snapshot and checks the diff field by field. The
 * helpers flatten traced records into bar-joined lines, so one CHECK_EQ can compare a whole list.
 * An AtEnd guard removes everything the test made, even after a failed check.
 */
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "file_system.h"
#include "known_folders.h"
#include "machine_snapshot.h"
#include "registry_fixture.h"
#include "scratch_folder.h"
#include "service_control.h"
#include "shortcut_writer.h"
#include "snapshot_diff.h"
#include "text_rules.h"
#include "uninstall_registration.h"
#include "win32/handles.h"

namespace {

// Process id as text. It is added to every file, key, value and service name the test creates, so
// those names do not meet anything already on the machine or left by another run.
const std::string kId = std::to_string(GetCurrentProcessId());
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kRecentDocsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs";
const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Runs its clean-up when the test ends, also after a failed check.
class AtEnd {
public:
    explicit AtEnd(std::function<void()> clean_up) : clean_up_(std::move(clean_up)) {}
    ~AtEnd() { clean_up_(); }
    // Copying is deleted so that the clean-up runs once, from the one guard that owns it.
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;

private:
    std::function<void()> clean_up_;
};

// Creates or truncates the file (CREATE_ALWAYS) and writes the bytes as given, with no newline
// added. A failure to open fails the check, with the path as context.
void WriteFileText(const std::string& path, const std::string& text) {
    CONTEXT(path);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Creates root\path in the view and sets a string value there (when name is given).
void SetKeyString(HKEY root, const std::string& path, REGSAM view, const char* name, const std::string& text) {
    CONTEXT(path);
    HKEY key = nullptr;
    CHECK_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
             ERROR_SUCCESS);
    // A null name creates the key alone; the test uses this so that parent keys exist before the
    // first snapshot. The size passed includes the terminating NUL that REG_SZ data carries.
    if (name)
        CHECK_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>(text.size() + 1)),
                 ERROR_SUCCESS);
    RegCloseKey(key);
}

// Removes parent\name with everything below it, parent opened in the view.
void DeleteKeyTree(HKEY root, const std::string& parent, REGSAM view, const std::string& name) {
    HKEY key = nullptr;
    // An unopenable parent means there is nothing to remove, so clean-up of something never made
    // is a no-op.
    if (RegOpenKeyExA(root, parent.c_str(), 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
    // SHDeleteKeyA removes the subkeys as well, so a tree several levels deep, like Sub\Deeper,
    // goes in one call.
    SHDeleteKeyA(key, name.c_str());
    RegCloseKey(key);
}

void DeleteValue(HKEY root, const std::string& path, const std::string& name) {
    HKEY key = nullptr;
    // Only KEY_SET_VALUE is needed; a missing key or value is left as it is.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    // Any failure to open counts as absent, including a failure for lack of access.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> PathLines(const std::vector<TracedPath>& paths) {
    std::vector<std::string> lines;
    // A folder is marked by a trailing " <folder>", so files and folders of one path spell
    // differently in the expected list.
    for (const TracedPath& path : paths) lines.push_back(path.path + (path.is_folder ? " <folder>" : ""));
    return lines;
}

std::vector<std::string> ValueLines(const std::vector<TracedValue>& values) {
    std::vector<std::string> lines;
    // One line per value: key|name|type number|data|new or changed. For example, a REG_DWORD (4)
    // raised to 2 reads "...|Count|4|2|changed".
    for (const TracedValue& value : values)
        lines.push_back(value.key + "|" + value.name + "|" + std::to_string(value.type) + "|" + value.data +
                        (value.changed ? "|changed" : "|new"));
    return lines;
}

std::vector<std::string> RegistrationLines(const std::vector<TracedRegistration>& registrations) {
    std::vector<std::string> lines;
    for (const TracedRegistration& r : registrations)
        lines.push_back(r.key + "|" + r.display_name + "|" + r.display_version + "|" + r.install_location + "|" +
                        r.uninstall_string + "|" + r.display_icon);
    return lines;
}

// Letter case aside: the lines spell paths as the file system gives them ("C:\windows\temp").
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    // Both sides are upper-cased, so the filter's spelling of the Windows folder and the test's
    // own spelling match.
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& listed) { return UpperCased(listed) == UpperCased(line); });
}

}  // namespace

TEST(TheDifferenceOfTwoSnapshotsIsWhatTheInstallerLeft) {
    // COM is set up for the shell folder and shortcut calls, and released at the end of the test.
    CoInitialize(nullptr);
    // Trailing separators are cut so that appending "\\Temp" or "\\Prefetch" yields exactly one
    // backslash.
    const std::string windows = WithoutTrailingSeparators(ShellFolder(CSIDL_WINDOWS));
    const std::string program_files = ShellFolder(CSIDL_PROGRAM_FILES);
    const std::string app_data_file = ShellFolder(CSIDL_APPDATA) + "\\KestruneTrace-" + kId + ".ini";
    const std::string shortcut = ShellFolder(CSIDL_PROGRAMS) + "\\追踪测试-" + kId + ".lnk";
    const std::string temp_file = windows + "\\Temp\\KestruneTrace-" + kId + ".tmp";
    const std::string prefetch = windows + "\\Prefetch";
    // Remembered so that clean-up removes Prefetch only if the test created it.
    const bool prefetch_existed = DirectoryExists(prefetch);
    const std::string prefetch_file = prefetch + "\\KESTRUNETRACE-" + kId + ".pf";
    // Decides both what clean-up removes and which filter line is expected at the end.
    const bool recent_docs_existed = KeyExists(HKEY_CURRENT_USER, kRecentDocsKey);
    const std::string name32 = "KestruneTrace32-" + kId, name64 = "KestruneTrace64-" + kId;
    const std::string service_name = "KestruneTrace-" + kId;
    const std::string run_value = "KestruneTrace-" + kId;

    // What was there before: a file and values the installer rewrites, and the keys a 32-bit
    // installer's registration goes below (Windows has them; a fresh prefix may not).
    ScratchFolder existing("C:\\", "trace-existing");
    // Exists before the first snapshot and is rewritten later, so it must show up in changed_files
    // and not in added_paths.
    WriteFileText(existing / "settings.ini", "a");
    ScopedTestKey user_key(HKEY_CURRENT_USER, "Software");
    // Count is 1 before and 2 after, so it is expected as a changed value; Paths and Blob are
    // added later and are expected as new.
    CHECK_EQ(user_key.SetValue("", "Count", REG_DWORD, std::string("\x01\x00\x00\x00", 4)), ERROR_SUCCESS);
    // Making sure the Run key exists means the new Run value is reported as a value and not as a
    // new key.
    SetKeyString(HKEY_CURRENT_USER, kRunKey, 0, nullptr, "");
    // With the 32-bit Uninstall key already present, the 32-bit registration is reported as its
    // own added key below it.
    SetKeyString(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY, nullptr, "");

    // Declared before the installer's scoped objects, so those undo themselves first and this runs
    // last. Each step ignores things that were never made.
    AtEnd clean_up([&] {
        DeleteFileA(app_data_file.c_str());
        DeleteFileA(shortcut.c_str());
        DeleteFileA(temp_file.c_str());
        DeleteFileA(prefetch_file.c_str());
        if (!prefetch_existed) RemoveDirectoryA(prefetch.c_str());
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_WOW64_32KEY, name32);
        DeleteKeyTree(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_WOW64_64KEY, name64);
        DeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY, name32);
        DeleteValue(HKEY_CURRENT_USER, kRunKey, run_value);
        // If RecentDocs existed, only the test's value goes; otherwise the whole key the test made
        // is removed.
        if (recent_docs_existed)
            DeleteValue(HKEY_CURRENT_USER, kRecentDocsKey, "KestruneTrace-" + kId);
        else
            DeleteKeyTree(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", 0, "RecentDocs");
        DeleteServiceNamed(service_name, nullptr);
    });

    const MachineSnapshot before = TakeMachineSnapshot();
    // The upper-cased name still finds the file, so lookup ignores letter case.
    CHECK(before.FindFile(existing / "SETTINGS.INI") != nullptr);
    // A failed service listing would make the service diff meaningless.
    CHECK(before.services_failure.empty());

    // The installer: a program folder with a double-byte name (the trail byte of 俓 is "\"),
    // a file in the profile, a rewritten file, keys in both registry views, values, two
    // uninstall registrations, a driver service and a Start menu shortcut.
    ScratchFolder program(program_files, "追踪俓");
    program.MakeFolders({"子目录"});
    const std::string program_exe = program / "子目录\\程序.exe";
    WriteFileText(program_exe, "MZ");
    WriteFileText(app_data_file, "[trace]");
    WriteFileText(existing / "settings.ini", "rewritten");
    // Two levels deep in the 32-bit view. The diff reports only the topmost new key, spelled with
    // Wow6432Node, not Sub or Deeper.
    SetKeyString(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + name32 + "\\Sub\\Deeper", KEY_WOW64_32KEY, "Path", program.Path());
    SetKeyString(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + name64 + "\\Sub", KEY_WOW64_64KEY, "Path", program.Path());
    SetKeyString(HKEY_CURRENT_USER, kRunKey, 0, run_value.c_str(), program_exe);
    CHECK_EQ(user_key.SetValue("", "Count", REG_DWORD, std::string("\x02\x00\x00\x00", 4)), ERROR_SUCCESS);
    CHECK_EQ(user_key.SetValue("", "Paths", REG_MULTI_SZ, std::string("a\0b\0\0", 5)), ERROR_SUCCESS);
    CHECK_EQ(user_key.SetValue("", "Blob", REG_BINARY, std::string("\x01\xff", 2)), ERROR_SUCCESS);
    // As the expected keys show, the registration's key is the given name followed by "-" and the
    // process id.
    UninstallRegistration registration("KestruneTrace", "追踪测试程序", KEY_WOW64_64KEY);
    registration.Set("DisplayVersion", "1.2.3");
    registration.Set("InstallLocation", program.Path());
    registration.Set("UninstallString", "\"" + program_exe + "\" /uninstall");
    registration.Set("DisplayIcon", program_exe + ",0");
    // Only DisplayName is set, so the other registration fields are expected empty.
    SetKeyString(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\" + name32, KEY_WOW64_32KEY, "DisplayName",
                 "追踪测试 32");
    const std::string driver_path = program / "trace.sys";
    {
        ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ServiceHandle service(CreateServiceA(manager.Get(), service_name.c_str(), "追踪测试驱动", SERVICE_ALL_ACCESS,
                                             SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                             driver_path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
        CHECK(service.IsOpen());
    }
    CHECK(WriteShortcut(shortcut, program_exe, program / "子目录"));
    // Noise, and the tracer's own output.
    WriteFileText(temp_file, "temp");
    CreateDirectoryA(prefetch.c_str(), nullptr);
    WriteFileText(prefetch_file, "prefetch");
    SetKeyString(HKEY_CURRENT_USER, kRecentDocsKey, 0, ("KestruneTrace-" + kId).c_str(), "recent");
    // The tracer's own output, which the diff is told to skip by the exclusion list passed below.
    WriteFileText(existing / "signature.txt", "output");

    const MachineSnapshot after = TakeMachineSnapshot();
    // The exclusion is spelled in upper case and still matches signature.txt.
    const TracedChanges changes = DiffSnapshots(before, after, {existing / "SIGNATURE.TXT"});

    // A folder comes before its contents. Temp, prefetch and signature files are absent because
    // they were filtered.
    CHECK_EQ(PathLines(changes.added_paths),
             (std::vector<std::string>{program.Path() + " <folder>", program / "子目录 <folder>", program / "子目录\\程序.exe",
                                       app_data_file, shortcut}));
    CHECK_EQ(changes.changed_files, std::vector<std::string>{existing / "settings.ini"});
    // In sorted order, with 32-bit view keys under their Wow6432Node names. Only the top new key
    // of each tree is listed, and the Run key is not listed because it existed before.
    CHECK_EQ(changes.added_keys,
             (std::vector<std::string>{
                 "HKLM|SOFTWARE\\" + name64,
                 "HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestruneTrace-" + kId,
                 "HKLM|SOFTWARE\\Wow6432Node\\" + name32,
                 "HKLM|SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name32,
                 "HKLM|SYSTEM\\CurrentControlSet\\Services\\" + service_name,
             }));
    const std::string user_key_path = "HKCU|" + user_key.Path();
    // Sorted by key, then name. REG_BINARY (3) shows as hex bytes "01,ff", REG_DWORD (4) as
    // decimal, and REG_MULTI_SZ (7) as strings joined by newlines. Path values inside new keys are
    // not listed separately.
    CHECK_EQ(ValueLines(changes.values),
             (std::vector<std::string>{
                 user_key_path + "|Blob|3|01,ff|new",
                 user_key_path + "|Count|4|2|changed",
                 user_key_path + "|Paths|7|a\nb|new",
                 "HKCU|" + std::string(kRunKey) + "|" + run_value + "|1|" + program_exe + "|new",
             }));
    CHECK_EQ(changes.added_services.size(), 1u);
    // Checks do not stop the test, so indexing is guarded by the count.
    if (changes.added_services.size() == 1) {
        const TracedService& service = changes.added_services[0];
        CHECK_EQ(service.name, service_name);
        CHECK_EQ(service.display_name, std::string("追踪测试驱动"));
        CHECK_EQ(service.image_path, driver_path);
        CHECK_EQ(service.service_type, static_cast<unsigned long>(SERVICE_KERNEL_DRIVER));
    }
    CHECK_EQ(changes.added_shortcuts.size(), 1u);
    if (changes.added_shortcuts.size() == 1) {
        CHECK_EQ(changes.added_shortcuts[0].path, shortcut);
        CHECK_EQ(changes.added_shortcuts[0].target, program_exe);
    }
    // The 64-bit registration with every field, then the 32-bit one with only a name.
    CHECK_EQ(RegistrationLines(changes.registrations),
             (std::vector<std::string>{
                 "HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestruneTrace-" + kId + "|追踪测试程序|1.2.3|" +
                     program.Path() + "|\"" + program_exe + "\" /uninstall|" + program_exe + ",0",
                 "HKLM|SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name32 + "|追踪测试 32||||",
             }));
    // Filter lines read "reason: path". For RecentDocs, the line names the value when the key
    // existed before, and the whole key otherwise.
    const std::string recent_docs = "recently used list: HKCU|" + std::string(kRecentDocsKey);
    for (const std::string& line :
         {"temporary files: " + temp_file, "prefetch: " + prefetch_file, "tracer's own file: " + existing / "signature.txt",
          recent_docs_existed ? recent_docs + "|KestruneTrace-" + kId : recent_docs}) {
        CONTEXT(line);
        CHECK(HasLine(changes.filtered, line));
    }
    CoUninitialize();
}
