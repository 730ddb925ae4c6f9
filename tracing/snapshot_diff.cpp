/*
 * Compares a before and an after MachineSnapshot and gathers what appeared or changed into a
 * TracedChanges: new or changed files, new keys and changed values, new Uninstall registrations,
 * new services and new shortcuts with their targets. Differ holds both snapshots by reference and
 * fills changes_ in a fixed order; shortcuts come last because ReadShortcuts reads only the added
 * paths that DiffFiles recorded. A file that matches the caller's ignored paths or the
 * TraceNoiseFilter, and a key or value that matches the filter, goes to the filtered list as
 * "reason: item" instead. Only the after snapshot is walked, so removals are never reported.
 */
#include "snapshot_diff.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>

#include "path_order.h"
#include "shell_link.h"
#include "text_rules.h"
#include "trace_noise_filter.h"
#include "win32/handles.h"

namespace {

constexpr char kIgnoredReason[] = "tracer's own file";
constexpr char kUninstallKeyName[] = "MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";

std::string Text(std::string_view text) { return std::string(text); }

// Everything before the last separator, or an empty string when the path has none.
std::string ParentOf(std::string_view path) {
    const std::size_t separator = LastPathSeparator(path);
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator));
}

// Compares only the last four characters, upper-cased, so the extension must be given as four
// upper-case characters such as ".LNK"; a path of four characters or fewer is compared whole.
bool EndsWithName(std::string_view path, const char* extension) {
    const std::string tail = UpperCased(Text(path.substr(path.size() > 4 ? path.size() - 4 : 0)));
    return tail == extension;
}

// Bytes are read from last to first, so the first byte ends up lowest: the bytes 01 02 give
// 0x0201, which is 513.
std::uint64_t LittleEndian(const std::string& data) {
    std::uint64_t number = 0;
    for (std::size_t i = data.size(); i-- > 0;) number = (number << 8) | static_cast<unsigned char>(data[i]);
    return number;
}

// A key directly below an Uninstall key, "...\Microsoft\Windows\CurrentVersion\Uninstall\NAME",
// in HKLM's SOFTWARE (either half) or a user hive's Software.
bool IsUninstallRegistration(const std::string& key) {
    const std::string parent = UpperCased(ParentOf(key));
    const std::size_t name_length = sizeof kUninstallKeyName - 1;
    // The parent must be longer than the Uninstall name, so that a separator comes before it; the
    // next line strips both.
    if (parent.size() <= name_length || parent.compare(parent.size() - name_length, name_length, kUninstallKeyName) != 0)
        return false;
    const std::string software = parent.substr(0, parent.size() - name_length - 1);
    if (software == "HKLM|SOFTWARE" || software == "HKLM|SOFTWARE\\WOW6432NODE" || software == "HKCU|SOFTWARE")
        return true;
    // "HKU|SID\SOFTWARE"
    const std::size_t hive_end = software.find('\\');
    // For HKU, hive_end > 4 requires a non-empty SID, and everything from the first backslash must
    // be exactly "\SOFTWARE", so a Software key nested deeper is rejected.
    return software.compare(0, 4, "HKU|") == 0 && hive_end != std::string::npos && hive_end > 4 &&
           software.compare(hive_end, std::string::npos, "\\SOFTWARE") == 0;
}

class Differ {
public:
    // Holds references only, so both snapshots and the ignored list must outlive the Differ.
    Differ(const MachineSnapshot& before, const MachineSnapshot& after, const std::vector<std::string>& ignored_paths)
        : before_(before), after_(after), ignored_(ignored_paths), filter_(after.windows_folder) {}

    TracedChanges Run() {
        DiffFiles();
        DiffKeys();
        DiffServices();
        ReadShortcuts();
        return std::move(changes_);
    }

private:
    // The caller's ignored paths are checked before the noise filter; an empty result means the
    // path is reported.
    std::string PathReason(std::string_view path) const {
        for (const std::string& ignored : ignored_)
            if (IsSameOrBelow(path, ignored)) return kIgnoredReason;
        return filter_.PathReason(Text(path));
    }

    void Filtered(const std::string& reason, const std::string& item) { changes_.filtered.push_back(reason + ": " + item); }

    void DiffFiles() {
        for (const SnapshotFile& file : after_.files) {
            const std::string_view path = after_.Text(file.path);
            const SnapshotFile* old = before_.FindFile(path);
            // A path that turned from file to folder, or the other way round, counts as added.
            const bool added = !old || old->is_folder != file.is_folder;
            // Folders are only ever reported as added; a file counts as changed when its size or
            // write time differs.
            const bool changed = !added && !file.is_folder && (old->size != file.size || old->write_time != file.write_time);
            if (!added && !changed) continue;
            const std::string reason = PathReason(path);
            if (!reason.empty()) {
                Filtered(reason, Text(path));
            } else if (added) {
                changes_.added_paths.push_back({Text(path), file.is_folder});
            } else {
                changes_.changed_files.push_back(Text(path));
            }
        }
    }

    void DiffKeys() {
        for (const SnapshotKey& key : after_.keys) {
            const std::string path = Text(after_.Text(key.path));
            const SnapshotKey* old = before_.FindKey(path);
            if (old) {
                DiffValues(*old, key, path);
                continue;
            }
            // Below a new key, the outermost one stands for it; registrations are read from all.
            // A key whose parent is no key of the walk (a user hive) counts as outermost.
            const std::string parent = ParentOf(path);
            // For example, with A present before and A\B and A\B\C both new, B is outermost
            // because A is old, and C is not because B is new.
            const bool outermost = before_.FindKey(parent) || !after_.FindKey(parent);
            const std::string reason = filter_.KeyReason(path);
            if (!reason.empty()) {
                // Filtered inner keys are skipped silently, so one filtered subtree gives a single
                // entry.
                if (outermost) Filtered(reason, path);
                continue;
            }
            if (outermost) changes_.added_keys.push_back(path);
            // Checked for inner keys too, so a registration under a new outermost key is still
            // read.
            if (IsUninstallRegistration(path)) AddRegistration(key, path);
        }
    }

    void DiffValues(const SnapshotKey& old_key, const SnapshotKey& key, const std::string& path) {
        for (std::uint32_t i = 0; i < key.value_count; ++i) {
            // A key's values lie contiguously in values, starting at first_value.
            const SnapshotValue& value = after_.values[key.first_value + i];
            const std::string_view name = after_.Text(value.name), data = after_.Text(value.data);
            const SnapshotValue* old = before_.FindValue(old_key, name);
            // Unchanged only when both the type and the raw data match; a value absent before is
            // reported with changed false.
            if (old && old->type == value.type && before_.Text(old->data) == data) continue;
            const std::string reason = filter_.ValueReason(path, Text(name));
            if (!reason.empty()) {
                Filtered(reason, path + "|" + Text(name));
                continue;
            }
            TracedValue traced;
            traced.key = path;
            traced.name = Text(name);
            traced.type = value.type;
            traced.data = RegistryDataText(value.type, Text(data));
            traced.changed = old != nullptr;
            changes_.values.push_back(std::move(traced));
        }
    }

    void AddRegistration(const SnapshotKey& key, const std::string& path) {
        TracedRegistration registration;
        registration.key = path;
        registration.display_name = after_.StringValue(key, "DisplayName");
        registration.display_version = after_.StringValue(key, "DisplayVersion");
        registration.install_location = after_.StringValue(key, "InstallLocation");
        registration.uninstall_string = after_.StringValue(key, "UninstallString");
        registration.display_icon = after_.StringValue(key, "DisplayIcon");
        changes_.registrations.push_back(std::move(registration));
    }

    void DiffServices() {
        for (const ServiceEntry& service : after_.services) {
            // Services are matched by name alone, so a changed service is not reported.
            if (before_.FindService(service.name)) continue;
            changes_.added_services.push_back({service.name, service.display_name, service.image_path, service.type});
        }
    }

    void ReadShortcuts() {
        // Kept alive until the loop ends, so that every ResolveShellLink call runs inside it.
        ComApartment com;  // for the shell-link reader, for the diff's duration
        for (const TracedPath& added : changes_.added_paths) {
            if (added.is_folder || !EndsWithName(added.path, ".LNK")) continue;
            std::string working_directory, target;
            ResolveShellLink(added.path, working_directory, target);
            changes_.added_shortcuts.push_back({added.path, target});
        }
    }

    const MachineSnapshot& before_;
    const MachineSnapshot& after_;
    const std::vector<std::string>& ignored_;
    TraceNoiseFilter filter_;
    TracedChanges changes_;
};

}  // namespace

std::string RegistryDataText(unsigned long type, const std::string& data) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            // Cut at the first NUL; data with no NUL is returned whole.
            return data.substr(0, data.find('\0'));
        case REG_MULTI_SZ: {
            std::string text;
            for (std::size_t start = 0; start < data.size();) {
                const std::size_t end = std::min(data.find('\0', start), data.size());
                // For example, "a\0b\0\0" yields "a\nb".
                if (end == start) break;  // the empty string that ends the list
                text += (text.empty() ? "" : "\n") + data.substr(start, end - start);
                start = end + 1;
            }
            return text;
        }
        case REG_DWORD:
            // Data of any other size falls through to the hex form below.
            if (data.size() == 4) return std::to_string(LittleEndian(data));
            break;
        case REG_DWORD_BIG_ENDIAN:
            // The bytes are reversed first, so the little-endian reader yields the big-endian
            // number.
            if (data.size() == 4) return std::to_string(LittleEndian(std::string(data.rbegin(), data.rend())));
            break;
        case REG_QWORD:
            if (data.size() == 8) return std::to_string(LittleEndian(data));
            break;
        default:
            break;
    }
    // The fallback form is each byte as two lowercase hex digits, separated by commas: bytes 0A FF
    // give "0a,ff", and empty data gives an empty string.
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : data) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (!hex.empty()) hex += ',';
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

TracedChanges DiffSnapshots(const MachineSnapshot& before, const MachineSnapshot& after,
                            const std::vector<std::string>& ignored_paths) {
    // Each call uses a fresh Differ, since Run moves changes_ out.
    return Differ(before, after, ignored_paths).Run();
}
