// The registry values a clean-up never deletes. Two rules:
//
//   1. Values Windows reads at every start or logon, whoever wrote them: the system's and each
//      user's environment, Winlogon, the shell folders and the run-time settings of Windows' own
//      keys. Listed by key and, where a program may add its own value beside them (an environment
//      variable of its own), by value name; "*" is every value of the key.
//   2. Any other value of a protected key (see protected_registry_keys.cpp) unless it is the
//      program's own by name: a Run entry of another program or of Windows, a key's default value.
//
// A value of an unprotected key (HKCU\Software\Acme|"Skin") may always go.
#include <vector>

#include "protected_names.h"
#include "registry_key_pattern.h"
#include "splitters.h"
#include "text_rules.h"

namespace {

struct ValueFamily {
    const char* key;     // pattern; "<software>" stands for every software root and its Wow6432Node
    const char* values;  // "|"-separated value names, or "*"
    const char* reason;
};

const char kEnvironmentReason[] = "系统环境变量";
const char kEnvironmentNames[] =
    "Path|PATHEXT|TEMP|TMP|windir|ComSpec|OS|SystemRoot|SystemDrive|ProgramData|ProgramFiles|ProgramFiles(x86)|"
    "ProgramW6432|CommonProgramFiles|CommonProgramFiles(x86)|CommonProgramW6432|ALLUSERSPROFILE|PUBLIC|USERPROFILE|"
    "APPDATA|LOCALAPPDATA|HOMEDRIVE|HOMEPATH|HOMESHARE|USERNAME|USERDOMAIN|LOGONSERVER|PSModulePath|DriverData|"
    "NUMBER_OF_PROCESSORS|PROCESSOR_ARCHITECTURE|PROCESSOR_IDENTIFIER|PROCESSOR_LEVEL|PROCESSOR_REVISION|OneDrive";

const ValueFamily kWindowsValues[] = {
    {"HKLM\\SYSTEM\\<controlset>\\Control\\Session Manager\\Environment", kEnvironmentNames, kEnvironmentReason},
    {"HKCU\\Environment", kEnvironmentNames, kEnvironmentReason},
    {"HKU\\<hive>\\Environment", kEnvironmentNames, kEnvironmentReason},
    {"HKCU\\Volatile Environment", "*", kEnvironmentReason},
    {"HKU\\<hive>\\Volatile Environment", "*", kEnvironmentReason},
    {"<software>\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "*", "Windows 登录设置"},
    {"<software>\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "*", "系统文件夹位置"},
    {"<software>\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", "*", "系统文件夹位置"},
    {"HKLM\\SYSTEM\\<controlset>\\Control\\Session Manager", "*", "Windows 运行设置"},
    {"HKLM\\SYSTEM\\<controlset>\\Control\\Session Manager\\Memory Management", "*", "Windows 运行设置"},
    {"<software>\\Microsoft\\Windows\\CurrentVersion", "*", "Windows 运行设置"},
    {"<software>\\Microsoft\\Windows NT\\CurrentVersion", "*", "Windows 运行设置"},
    {"<software>\\Microsoft\\Windows NT\\CurrentVersion\\Windows", "*", "Windows 运行设置"},
};

const char kSoftwareRoots[] = "HKLM\\SOFTWARE|HKCU\\Software|HKU\\<hive>\\Software";
const char kSoftwarePlaceholder[] = "<software>";
const char kOtherProgramsValueReason[] = "系统注册表项中不属于本程序的值";

// A value name shorter than this is never taken as contained in a program's name: "2" is in
// "Quillmoss 2.3", "Path" in "Path Finder".
constexpr std::size_t kShortestContainedName = 5;
constexpr std::size_t kShortestOwnName = 4;

struct WindowsValue {
    KeyNames key;
    StringList values;  // upper-cased; empty for every value
    const char* reason;
};

StringList UpperCasedParts(const char* bar_separated) {
    StringList parts;
    if (std::string(bar_separated) == "*") return parts;
    SplitByBar(bar_separated, parts);
    for (std::string& part : parts) part = UpperCased(part);
    return parts;
}

const std::vector<WindowsValue>& WindowsValues() {
    static const std::vector<WindowsValue> table = [] {
        std::vector<WindowsValue> rows;
        StringList software_roots;
        SplitByBar(kSoftwareRoots, software_roots);
        for (const ValueFamily& family : kWindowsValues) {
            const std::string key = family.key;
            StringList keys;
            if (key.compare(0, sizeof kSoftwarePlaceholder - 1, kSoftwarePlaceholder) != 0) {
                keys.push_back(key);
            } else {
                const std::string below = key.substr(sizeof kSoftwarePlaceholder - 1);
                for (const std::string& root : software_roots) {
                    keys.push_back(root + below);
                    keys.push_back(root + "\\Wow6432Node" + below);
                }
            }
            for (const std::string& each : keys)
                rows.push_back({ParsedPattern(each), UpperCasedParts(family.values), family.reason});
        }
        return rows;
    }();
    return table;
}

bool IsExactly(const KeyNames& key, const KeyNames& pattern) {
    return key.size() == pattern.size() && Match(key, pattern) == PatternMatch::kKeyOrAbove;
}

bool IsListed(const StringList& upper_names, const std::string& upper_value) {
    if (upper_names.empty()) return true;
    for (const std::string& name : upper_names)
        if (name == upper_value) return true;
    return false;
}

bool IsOwnByName(const std::string& upper_value, const std::vector<std::string>& own_names) {
    for (const std::string& own : own_names) {
        const std::string upper_own = UpperCased(Trimmed(own));
        if (upper_own.empty()) continue;
        if (ContainsExact(upper_value, upper_own)) return true;
        if (upper_value.size() >= kShortestContainedName && ContainsExact(upper_own, upper_value)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> ProgramOwnNames(const std::string& program_key, const std::vector<std::string>& display_names,
                                         const std::vector<std::string>& folder_names) {
    std::vector<std::string> names;
    const auto add = [&names](const std::string& name) {
        const std::string trimmed = Trimmed(name);
        if (trimmed.size() >= kShortestOwnName) names.push_back(trimmed);
    };
    for (const std::string& name : display_names) add(name);
    for (const std::string& name : folder_names) add(name);
    const std::size_t dash = program_key.find('-');
    add(dash == std::string::npos ? program_key : program_key.substr(dash + 1));
    return names;
}

std::string WindowsRegistryValueReason(const std::string& root, const std::string& key_path,
                                       const std::string& value_name) {
    const KeyNames key = KeyNamesOf(root, key_path);
    const std::string upper_value = UpperCased(Trimmed(value_name));
    for (const WindowsValue& row : WindowsValues())
        if (IsExactly(key, row.key) && IsListed(row.values, upper_value)) return row.reason;
    return "";
}

std::string ProtectedRegistryValueReason(const std::string& root, const std::string& key_path,
                                         const std::string& value_name, const std::vector<std::string>& own_names) {
    if (KeyNamesOf(root, key_path).empty()) return ProtectedRegistryKeyReason(root, key_path);
    const std::string windows_reason = WindowsRegistryValueReason(root, key_path, value_name);
    if (!windows_reason.empty()) return windows_reason;
    if (!IsProtectedRegistryKey(root, key_path)) return "";
    return IsOwnByName(UpperCased(Trimmed(value_name)), own_names) ? "" : kOtherProgramsValueReason;
}
