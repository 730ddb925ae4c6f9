/*
 * Answers questions about the machine by asking the system directly. Registry items in the
 * report's bar notation are split, their root name is mapped to a predefined key, and the key is
 * opened in the 64-bit view. Files and folders are checked by their attributes, processes by a
 * process snapshot, and services through the service control manager. RunSiblingProgram starts a
 * helper from the test program's own folder and waits for its exit code.
 */
#include "machine_state.h"

#include <windows.h>
#include <tlhelp32.h>

#include <stdexcept>
#include <vector>

#include "machine_views.h"
#include "win32/handles.h"

namespace {

// One parsed item; value counts only when has_value is set, and an empty value then names the
// key's default value.
struct RegistryItem {
    HKEY root;
    std::string key;
    bool has_value;
    std::string value;
};

// Splits at every bar and keeps empty fields: "a||b" gives "a", "" and "b", and text without a bar
// gives one field.
std::vector<std::string> SplitAtBars(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(text.substr(start, bar - start));
    fields.push_back(text.substr(start));
    return fields;
}

RegistryItem ParseItem(const std::string& item, bool is_component) {
    const std::vector<std::string> fields = SplitAtBars(item);
    const struct {
        const char* name;
        HKEY root;
    } roots[] = {{"HKLM", HKEY_LOCAL_MACHINE},
                 {"HKCU", HKEY_CURRENT_USER},
                 {"HKU", HKEY_USERS},
                 {"HKCR", HKEY_CLASSES_ROOT}};
    for (const auto& root : roots) {
        // An item with fewer than two fields matches no root and ends in the throw below.
        if (fields.size() < 2 || fields[0] != root.name) continue;
        // Fields past the third are ignored, and a component's third field never becomes a value.
        RegistryItem parsed{root.root, fields[1], fields.size() > 2 && !is_component, ""};
        if (parsed.has_value) {
            parsed.value = fields[2];
            // Only one pair of surrounding quotes is stripped: a quoted Skin Color gives Skin
            // Color, and two bare quotes give the empty default-value name.
            if (parsed.value.size() >= 2 && parsed.value.front() == '"' && parsed.value.back() == '"')
                parsed.value = parsed.value.substr(1, parsed.value.size() - 2);
        }
        return parsed;
    }
    // Root names are compared case-sensitively, so hklm is refused here.
    throw std::runtime_error("not a registry item: " + item);
}

}  // namespace

bool RegistryItemExists(const std::string& item, bool is_component) {
    const RegistryItem parsed = ParseItem(item, is_component);
    RegistryKey key;
    // Items are spelled as the machine names them (Wow6432Node written out): read in its view.
    if (key.Open(parsed.root, parsed.key.c_str(), KEY_READ | KEY_WOW64_64KEY) != ERROR_SUCCESS) return false;
    // A key-only item exists once its key opens; a value item also needs the value to be
    // queryable, though its data is not read.
    return !parsed.has_value ||
           RegQueryValueExA(key.Get(), parsed.value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool DeleteRegistryValue(const std::string& item) {
    const RegistryItem parsed = ParseItem(item, false);
    RegistryKey key;
    if (key.Open(parsed.root, parsed.key.c_str(), KEY_SET_VALUE | KEY_READ | KEY_WOW64_64KEY) == ERROR_SUCCESS)
        RegDeleteValueA(key.Get(), parsed.value.c_str());
    // Success is judged by reading back, so a value that was already missing, or a key that does
    // not open, counts as gone.
    return !RegistryItemExists(item, false);
}

// Any attributes count, so both files and folders exist here.
bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Compares only the image name, ignoring case, against every process; a failed snapshot reads as
// not running.
bool ProcessRuns(const std::string& exe_name) {
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (bool more = snapshot.IsOpen() && Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry))
        if (lstrcmpiA(entry.szExeFile, exe_name.c_str()) == 0) return true;
    return false;
}

// The test is whether the service opens with query rights; whether it runs does not matter.
bool ServiceExists(const std::string& name) {
    ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    ServiceHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_QUERY_STATUS));
    return service.IsOpen();
}

int RunSiblingProgram(const std::string& exe_name, const std::string& arguments, unsigned long timeout_ms) {
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    std::string folder = own;
    folder.erase(folder.find_last_of('\\') + 1);
    // An i686 build keeps a fixture's edition for 64-bit Windows in windows64\ beside its own.
    const std::string edition64 = folder + "windows64\\" + exe_name;
    const bool use_edition64 = IsWindows64Bit() && GetFileAttributesA(edition64.c_str()) != INVALID_FILE_ATTRIBUTES;
    // The path is quoted so that folders with spaces work; the arguments follow after one space.
    std::string command = "\"" + (use_edition64 ? edition64 : folder + exe_name) + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    KernelHandle process_handle(process.hProcess), thread_handle(process.hThread);
    // A wait that times out or fails gives -1, the same as a failed start.
    if (WaitForSingleObject(process.hProcess, timeout_ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // The exit code is reinterpreted as int, so codes above 0x7FFFFFFF come back negative.
    return static_cast<int>(code);
}
