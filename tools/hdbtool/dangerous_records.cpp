/*
 * Checks database records for entries that would end, delete or take over something Windows or
 * another program needs, warning or noting each one in the fault log. Check routes each record by
 * its category code. Process, core-file and registry-key records are judged at once. Folder and
 * display names are gathered per program under a "type|program" key, and four-field registry value
 * records are held back. Finish then judges each held value against every name its program
 * gathered, so it must come after the last Check. Process owners are remembered across calls, so a
 * process name shared by two programs can be found.
 */
#include "dangerous_records.h"

#include "code_page.h"
#include "protected_names.h"
#include "record_path_variables.h"
#include "registry_key_pattern.h"
#include "text_rules.h"

namespace {

// fields[0] is the program's name, and every message quotes it this way.
std::string OfProgram(const StringList& fields) { return " of program " + Quoted(fields[0]); }

// The names of a core file's path below its drive, upper-cased: "C:\Windows\a.dll" gives
// {"WINDOWS", "A.DLL"}.
StringList NamesBelowDrive(const std::string& path) {
    // The first two characters, the drive letter and colon, are dropped before splitting.
    // CheckCoreFile treats an empty result as a drive root.
    StringList names;
    SplitByBackslash(path.substr(2), names);
    for (std::string& name : names) name = UpperCased(name);
    return names;
}

bool IsUsersFolder(const std::string& upper_name) {
    return upper_name == "USERS" || upper_name == "DOCUMENTS AND SETTINGS";
}

// Every name is that of a Windows or profile folder, the user name after Users aside:
// C:\Program Files, C:\Program Files\Common Files, C:\Users\Tom, C:\Users\Tom\AppData\Roaming.
bool IsWindowsOrProfileFolder(const StringList& names) {
    // The name right after USERS or DOCUMENTS AND SETTINGS is a user name and passes whatever it
    // is; every other name must be a protected folder name. For example, {"USERS","TOM","APPDATA"}
    // passes when USERS and APPDATA are protected names. An empty list gives false, because
    // CheckCoreFile reports the drive root on its own before this check.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool user_name = i == 1 && IsUsersFolder(names[0]);
        if (!user_name && !IsProtectedFolderName(names[i])) return false;
    }
    return !names.empty();
}

// Directly in the Windows folder, in System, System32, SysWOW64 or their drivers folders, or
// anywhere under WinSxS.
bool LiesInSystemFolder(const StringList& names) {
    // The last name is the file itself, so folder holds only the folders between Windows and the
    // file. {"WINDOWS","A.DLL"} leaves folder empty and gives true.
    // {"WINDOWS","SYSTEM32","DRIVERS","X.SYS"} gives true. {"WINDOWS","SYSTEM32","SUB","X.DLL"}
    // gives false.
    if (names.size() < 2 || (names[0] != "WINDOWS" && names[0] != "WINNT")) return false;
    if (names[1] == "WINSXS") return true;
    const StringList folder(names.begin() + 1, names.end() - 1);  // below the Windows folder
    if (folder.empty()) return true;
    const bool system = folder[0] == "SYSTEM32" || folder[0] == "SYSWOW64" || folder[0] == "SYSTEM";
    return system && (folder.size() == 1 || (folder.size() == 2 && folder[1] == "DRIVERS"));
}

}  // namespace

void DangerousRecordCheck::Check(const std::string& type, const CategoryLayout& category, const std::string& place,
                                 const StringList& fields) {
    const std::string code = category.code;
    const std::string& name = fields[1];
    // Only FL and IDN names, and RN records with four fields, are kept for Finish. Every other
    // code is judged here or passes without a check.
    if (code == "PR") {
        CheckProcess(type, place, fields);
    } else if (code == "CF") {
        CheckCoreFile(place, fields);
    } else if (code == "FL") {
        // These folder names, with the display names below, let Finish tell a program's own
        // registry values from protected ones.
        own_names_[type + "|" + fields[0]].folder_names.push_back(name);
        if (IsProtectedFolderName(name))
            faults_.Warn(place, "folder name " + Quoted(name) + OfProgram(fields) +
                                    " is also the name of a Windows or profile folder: the rule would take that folder");
    } else if (code == "RAXC" && IsSystemModuleName(name)) {
        faults_.Warn(place, "COM module " + Quoted(name) + OfProgram(fields) + " is a module of Windows");
    } else if (code == "IDN") {
        own_names_[type + "|" + fields[0]].display_names.push_back(name);
    } else if (code == "RN" && fields.size() == 4) {
        value_records_.push_back({type + "|" + fields[0], place, fields});
    } else if (code == "RN") {
        CheckRegistryKey(place, fields);
    }
}

void DangerousRecordCheck::Finish() {
    for (const ValueRecord& record : value_records_) {
        const StringList& fields = record.fields;
        const std::string value_name = UnquotedValueName(fields[3]);
        const ProgramNames& names = own_names_[record.program];
        const std::string reason = ProtectedRegistryValueReason(
            fields[1], fields[2], value_name, ProgramOwnNames(fields[0], names.display_names, names.folder_names));
        // An empty reason means the value is not protected.
        if (reason.empty()) continue;
        faults_.Warn(record.place, "registry value " + Quoted(fields[1] + "\\" + fields[2] + "|" + fields[3]) +
                                       OfProgram(fields) + " is protected (" + Cp936ToUtf8OrEscaped(reason) +
                                       "): Windows or another program needs it");
    }
    // The held values are cleared so a second Finish does not warn about them again. The gathered
    // names in own_names_ stay.
    value_records_.clear();
}

void DangerousRecordCheck::CheckProcess(const std::string& type, const std::string& place, const StringList& fields) {
    const std::string& name = fields[1];
    if (IsSystemProcessName(name)) {
        faults_.Warn(place, "process " + Quoted(name) + OfProgram(fields) +
                                " is a process of Windows or of the uninstaller: it is never ended");
        return;
    }
    // Names are compared trimmed and upper-cased, so " foo.exe" and "FOO.EXE" are one process.
    const std::string upper = UpperCased(Trimmed(name));
    const ProcessOwner owner{type + "|" + fields[0], fields[0], place};
    // emplace leaves an existing entry in place, so first is always the first program recorded for
    // this name.
    const auto first = process_owners_.emplace(upper, owner).first->second;
    // A program repeating its own process gives no warning. A shared name is warned of only while
    // its emplace into reported_sharing_ with this name and program succeeds.
    if (first.program == owner.program || !reported_sharing_.emplace(upper, owner.program).second) return;
    faults_.Warn(place, "process " + Quoted(name) + OfProgram(fields) + " is also a process of program " +
                            Quoted(first.key) + " (" + first.place +
                            "): ending it for one program would end the other's");
}

void DangerousRecordCheck::CheckCoreFile(const std::string& place, const StringList& fields) {
    const std::string& path = fields[1];
    const std::string what = "core file " + Quoted(path) + OfProgram(fields);
    RecordPath record_path;
    std::string fault;
    // A path that starts with a known-folder variable is judged by what follows it alone. A rest
    // made only of backslashes is the folder itself, and anything deeper is taken as the program's
    // own file and is not checked further.
    if (ParseRecordPath(path, record_path, fault) && record_path.variable) {
        // Below a known folder the file is the program's; the folder itself never is.
        if (record_path.rest.find_first_not_of('\\') == std::string::npos)
            faults_.Warn(place, what + " is a known folder itself");
        return;
    }
    const StringList names = NamesBelowDrive(path);
    // The order matters: drive root, then a Windows or profile folder, then a well-known Windows
    // file name, and only last a file inside a system folder, which gets a note rather than a
    // warning.
    if (names.empty()) {
        faults_.Warn(place, what + " is a drive root");
    } else if (IsWindowsOrProfileFolder(names)) {
        faults_.Warn(place, what + " is a Windows or profile folder");
    } else if (IsWellKnownSystemFileName(names.back())) {
        faults_.Warn(place, what + " is a file of Windows");
    } else if (LiesInSystemFolder(names)) {
        faults_.Note(place, what + " lies in a folder of Windows: make sure it is the program's own file");
    }
}

// A record of three fields names a key, to be deleted with everything below it (a fourth field
// names one value: see Finish).
void DangerousRecordCheck::CheckRegistryKey(const std::string& place, const StringList& fields) {
    // Four-field RN records are held for Finish and never reach this method. Any other field count
    // is skipped.
    if (fields.size() != 3) return;
    const std::string reason = ProtectedRegistryKeyReason(fields[1], fields[2]);
    if (reason.empty()) return;
    faults_.Warn(place, "registry key " + Quoted(fields[1] + "\\" + fields[2]) + OfProgram(fields) + " is protected (" +
                            Cp936ToUtf8OrEscaped(reason) + "): deleting it would take what Windows or every program needs");
}
