// The signature source writer: what each kind of trace becomes (a record, or a comment saying why
// not), and that hdbtool.exe builds what it writes. The machine is described by fixed facts of a
// 64-bit Windows, so the expected lines do not depend on the prefix.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "code_page.h"
#include "file_system.h"
#include "new_key_contents.h"
#include "scratch_folder.h"
#include "signature_source.h"

namespace {

// Literals are code page 936 in this build; the writer's output is UTF-8.
std::string Utf8(const std::string& cp936) {
    std::string utf8;
    // The writer's output is compared as UTF-8, so each expected literal with non-ASCII text goes
    // through this conversion.
    CHECK(Cp936ToUtf8(cp936, utf8));
    return utf8;
}

// Folders the writer maps to environment variables, one other profile whose files count as
// AppData, and names_in_use. That map pairs an upper-cased name with the path of something else
// already using it.
TraceMachineFacts Machine() {
    TraceMachineFacts facts;
    facts.profile = "C:\\users\\tom";
    facts.app_data = "C:\\users\\tom\\AppData\\Roaming";
    facts.local_app_data = "C:\\users\\tom\\AppData\\Local";
    facts.start_menu_programs = "C:\\users\\tom\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    facts.other_profiles = {"C:\\users\\ann"};
    facts.program_data = "C:\\ProgramData";
    facts.common_start_menu_programs = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
    facts.program_files = "C:\\Program Files";
    facts.program_files_x86 = "C:\\Program Files (x86)";
    facts.common_files = "C:\\Program Files\\Common Files";
    facts.common_files_x86 = "C:\\Program Files (x86)\\Common Files";
    facts.windows = "C:\\windows";
    // With a 64-bit Windows, Program Files (x86) is written with %PROGRAMFILES% and SysWOW64 with
    // the System32 name, as the expected CF lines show.
    facts.windows_64bit = true;
    // Keys are upper case and match records of any case: helper2.exe and the SharedKit folder
    // become comments that name these paths.
    facts.names_in_use = {{"HELPER2.EXE", "C:\\Program Files\\Other\\helper2.exe"},
                          {"SHAREDKIT", "C:\\ProgramData\\SharedKit"}};
    return facts;
}

// The default file sits in a folder named SW, which gives the type SW and the key "SW-" plus the
// upper-cased file name with hyphens.
TraceRequest Request(const std::string& file = "Z:\\work\\signatures\\SW\\yunfan-notes.sig") {
    TraceRequest request;
    request.signature_file = file;
    request.installer_command_line = "setup.exe /S";
    request.traced_at = "2024-05-01 10:00:00";
    return request;
}

// Every registration carries version 3.1, which appears as the version field of the LI line.
TracedRegistration Registration(const std::string& key, const std::string& name) {
    TracedRegistration registration;
    registration.key = key;
    registration.display_name = name;
    registration.display_version = "3.1";
    return registration;
}

// Appears both among the new keys and as the first registration. It is written as an RN record
// without Wow6432Node.
const char kUninstall32[] = "HKLM|SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\YunfanNotes";

// A 32-bit program in Program Files (x86), its data in the profiles, a driver, COM classes,
// registry keys of both halves, and a service and shortcut.
TracedChanges Installation() {
    TracedChanges changes;
    // Each path exercises one rule: top folders in known places, programs and modules in them,
    // loose files, another profile, Windows folders, a '?' character, a quote, a percent sign and
    // another drive.
    changes.added_paths = {
        {"C:\\Program Files (x86)\\YunfanNotes", true},
        {"C:\\Program Files (x86)\\YunfanNotes\\bin", true},
        {"C:\\Program Files (x86)\\YunfanNotes\\bin\\notes.exe", false},
        {"C:\\Program Files (x86)\\YunfanNotes\\bin\\helper2.exe", false},
        {"C:\\Program Files (x86)\\YunfanNotes\\uninstall.exe", false},
        {"C:\\Program Files (x86)\\YunfanNotes\\notesshell.dll", false},
        {"C:\\Program Files (x86)\\YunfanNotes\\readme.txt", false},
        {"C:\\Program Files (x86)\\Common Files\\YunfanShared", true},
        {"C:\\Program Files (x86)\\Common Files\\YunfanShared\\ynshared.dll", false},
        {"C:\\users\\tom\\AppData\\Roaming\\YunfanNotes", true},
        {"C:\\users\\tom\\AppData\\Roaming\\YunfanNotes\\settings.ini", false},
        {"C:\\users\\tom\\AppData\\Local\\Programs\\YunfanLite", true},
        {"C:\\users\\tom\\AppData\\Local\\Programs\\YunfanLite\\lite.exe", false},
        {"C:\\users\\tom\\AppData\\Local\\yunfan.dat", false},
        {"C:\\users\\ann\\AppData\\Roaming\\yunfan-ann.cfg", false},
        {"C:\\users\\tom\\yunfan-profile.cfg", false},
        {"C:\\users\\tom\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\\xD4\xC6\xB7\xAB\xB1\xCA\xBC\xC7", true},
        {"C:\\users\\tom\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\\xD4\xC6\xB7\xAB\xB1\xCA\xBC\xC7\\notes.lnk", false},
        {"C:\\ProgramData\\SharedKit", true},
        {"C:\\ProgramData\\Temp", true},
        {"C:\\ProgramData\\Yun?Cache", true},
        {"C:\\windows\\SysWOW64\\ynhook.dll", false},
        {"C:\\windows\\system32\\drivers\\ynflt.sys", false},
        {"C:\\windows\\Installer\\1a2b3c.msi", false},
        {"C:\\Other\\Deep\\NewDir", true},
        {"C:\\Other\\Deep\\NewDir\\note.txt", false},
        {"C:\\Other\\loose.txt", false},
        {"C:\\Other\\Tom's\\x.dll", false},
        {"C:\\Other\\100%\\y.dll", false},
        {"D:\\Games\\yn.dll", false},
    };
    // Changed files are only listed in comments, never as records.
    changes.changed_files = {"C:\\windows\\win.ini"};
    // Covers the 32-bit halves of SOFTWARE and Classes, the 64-bit half, another user's hive, a
    // bar inside a key name and the protected Run key.
    changes.added_keys = {
        "HKLM|SOFTWARE\\Wow6432Node\\YunfanNotes",
        "HKLM|SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{11111111-2222-3333-4444-555555555555}",
        "HKCU|Software\\Classes\\Wow6432Node\\CLSID\\{66666666-2222-3333-4444-555555555555}",
        "HKLM|SOFTWARE\\YunfanNotes64",
        "HKCU|Software\\YunfanNotes",
        "HKU|S-1-5-21-1-2-3-1001\\Software\\YunfanNotes",
        "HKLM|SOFTWARE\\Wow6432Node\\Yunfan|Odd",
        "HKLM|SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run",
        kUninstall32,
    };
    // The last entry is a changed value whose data holds a newline; it must stay on one comment
    // line, written as "\x0A".
    changes.values = {
        {"HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run", "YunfanNotes", REG_SZ, "notes.exe", false},
        {"HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run", "OtherVendorSync", REG_SZ, "sync.exe", false},
        {"HKLM|SOFTWARE\\Wow6432Node\\Classes\\.ynote", "", REG_SZ, "YunfanNotes.Note", false},
        {"HKCU|Software\\Vendor", "say \"hi\"", REG_SZ, "x", false},
        {"HKCU|Software\\Vendor", "a|b", REG_SZ, "x", false},
        {"HKLM|SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", "C:\\x.dll", REG_DWORD, "1", false},
        {"HKCU|Software\\Classes\\.txt", "", REG_SZ, "YunfanNotes.Note\nsecond", true},
    };
    // The service is only described in a comment; the driver file gives the IS record.
    changes.added_services = {{"ynflt", "Yunfan Filter", "System32\\drivers\\ynflt.sys", SERVICE_KERNEL_DRIVER}};
    changes.added_shortcuts = {
        {"C:\\users\\tom\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\\xD4\xC6\xB7\xAB\xB1\xCA\xBC\xC7\\notes.lnk",
         "C:\\Program Files (x86)\\YunfanNotes\\bin\\notes.exe"}};
    // The 32-bit registration comes first, so its name and version head the LI line.
    changes.registrations = {Registration(kUninstall32, "\xD4\xC6\xB7\xAB\xB1\xCA\xBC\xC7 3.1"),
                             Registration("HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\YunfanLite",
                                          "Yunfan Lite")};
    // Echoed as a comment line below the records.
    changes.filtered = {"temporary files: C:\\windows\\Temp\\setup.tmp"};
    return changes;
}

std::vector<TracedComClass> ComClasses() {
    // The first class is new and its module lies in the program folder, so it gives a RAXC record.
    // The second class's module is in the Windows folder, and the third class existed before
    // (replaced), so both are only commented.
    return {
        {"{11111111-2222-3333-4444-555555555555}",
         "HKLM|SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{11111111-2222-3333-4444-555555555555}",
         "C:\\Program Files (x86)\\YunfanNotes\\notesshell.dll", false},
        {"{66666666-2222-3333-4444-555555555555}",
         "HKCU|Software\\Classes\\Wow6432Node\\CLSID\\{66666666-2222-3333-4444-555555555555}",
         "C:\\windows\\system32\\mscoree.dll", false},
        {"{77777777-2222-3333-4444-555555555555}", "HKLM|SOFTWARE\\Classes\\CLSID\\{77777777-2222-3333-4444-555555555555}",
         "C:\\Program Files (x86)\\YunfanNotes\\hijack.dll", true},
    };
}

// Splits on CRLF only, so a bare LF stays inside a line. "a\r\nb" gives {"a","b"}, and a trailing
// CRLF adds no empty line: "a\r\n" gives {"a"}.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Whole-line equality, used where a record must appear exactly as written.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& candidate : lines)
        if (candidate == line) return true;
    return false;
}

// Substring search, used for comments whose surrounding text the test does not fix.
bool HasLineWith(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& candidate : lines)
        if (candidate.find(part) != std::string::npos) return true;
    return false;
}

// hdbtool.exe of this build, beside the test program, builds the source as the maintainer would.
DWORD BuildWithHdbtool(const std::string& source_utf8, const ScratchFolder& scratch) {
    // The folder and file name match the request's signature file, so the key the writer put in
    // the source agrees with where the build finds it.
    const std::string type_folder = scratch.Path() + "\\signatures\\SW";
    CreateDirectories(type_folder);
    const std::string source_path = type_folder + "\\yunfan-notes.sig";
    HANDLE file = CreateFileA(source_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, source_utf8.data(), static_cast<DWORD>(source_utf8.size()), &written, nullptr);
    CloseHandle(file);

    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string hdbtool = exe;
    // The test executable's path, cut after its last backslash, gives the folder that holds
    // hdbtool.exe.
    hdbtool = hdbtool.substr(0, hdbtool.find_last_of('\\')) + "\\hdbtool.exe";
    // Arguments: build, the signatures folder and the output file, each quoted because the scratch
    // path may contain spaces.
    std::string command = "\"" + hdbtool + "\" build \"" + scratch.Path() + "\\signatures\" \"" + scratch.Path() +
                          "\\REZ.hdb3\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // 1000 marks a process that did not start and 1001 an unreadable exit code; otherwise the
    // tool's own code is returned, and the test expects 0.
    if (!CreateProcessA(hdbtool.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 1000;
    // Waits at most two minutes. A process still running then reports STILL_ACTIVE (259), which is
    // nonzero, so the build check fails.
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 1001;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

}  // namespace

TEST(EveryKindOfTraceBecomesItsRecordOrACommentSayingWhy) {
    const SignatureSourceText source = WriteSignatureSource(Installation(), ComClasses(), Request(), Machine());
    CHECK(source.written);
    const std::vector<std::string> lines = Lines(source.utf8_text);
    // The catalogue name as it appears in the UTF-8 output.
    const std::string name = Utf8("\xD4\xC6\xB7\xAB\xB1\xCA\xBC\xC7");
    struct Case {
        const char* what;
        std::string line;
    };
    // Each line must appear exactly. For example, C:\Program Files (x86)\<folder>\bin\notes.exe
    // becomes "CF: %PROGRAMFILES%\<folder>\bin\notes.exe". The LI fields are
    // name|sub-type|version|5.1|6.1|bitness.
    const Case present[] = {
        {"key from the file name, type from its folder", "KEY: SW-YUNFAN-NOTES"},
        {"catalogue line of the first registration, 32-bit program", "LI: " + name + " 3.1|Software Management|3.1|5.1|6.1|" + Utf8("32位")},
        {"every registration's name", "IDN: " + name + " 3.1"},
        {"every registration's name", "IDN: Yunfan Lite"},
        {"top folder in Program Files (x86)", "FL: YunfanNotes"},
        {"top folder in Common Files (x86)", "FL: YunfanShared"},
        {"top folder in AppData", "FL: YunfanNotes"},
        {"top folder in Local AppData\\Programs", "FL: YunfanLite"},
        {"top folder in the Start menu, Chinese name", "FL: " + name},
        {"installed programs", "PR: notes.exe"},
        {"installed programs", "PR: lite.exe"},
        {"the (x86) folder by the 64-bit one's variable", "CF: %PROGRAMFILES%\\YunfanNotes\\bin\\notes.exe"},
        {"Common Files before Program Files", "CF: %COMMONPROGRAMFILES%\\YunfanShared\\ynshared.dll"},
        {"program in Local AppData", "CF: %LOCALAPPDATA%\\Programs\\YunfanLite\\lite.exe"},
        {"any file outside the new folders", "CF: %LOCALAPPDATA%\\yunfan.dat"},
        {"another profile's AppData", "CF: %APPDATA%\\yunfan-ann.cfg"},
        {"profile root", "CF: %USERPROFILE%\\yunfan-profile.cfg"},
        {"SysWOW64 by the System32 name the analysis searches with it", "CF: %WINDIR%\\System32\\ynhook.dll"},
        {"a plain path elsewhere on the system drive", "CF: C:\\Other\\loose.txt"},
        {"a generic program is still a core file", "CF: %PROGRAMFILES%\\YunfanNotes\\uninstall.exe"},
        {"driver", "IS: ynflt.sys"},
        {"COM module, CLSID as a comment", "RAXC: notesshell.dll"},
        {"COM module, CLSID as a comment",
         "# {11111111-2222-3333-4444-555555555555} -> C:\\Program Files (x86)\\YunfanNotes\\notesshell.dll"},
        {"32-bit half by its shared name", "RN: HKLM|SOFTWARE\\YunfanNotes"},
        {"32-bit classes by their shared name", "RN: HKLM|SOFTWARE\\Classes\\CLSID\\{11111111-2222-3333-4444-555555555555}"},
        {"the user's 32-bit classes", "RN: HKCU|Software\\Classes\\CLSID\\{66666666-2222-3333-4444-555555555555}"},
        {"64-bit half as it is", "RN: HKLM|SOFTWARE\\YunfanNotes64"},
        {"other users' hives", "RN: HKU|S-1-5-21-1-2-3-1001\\Software\\YunfanNotes"},
        {"registration key", "RN: HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\YunfanNotes"},
        {"registration key not among the new keys", "RN: HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\YunfanLite"},
        {"new value in an existing key", "RN: HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run|\"YunfanNotes\""},
        {"new default value", "RN: HKLM|SOFTWARE\\Classes\\.ynote|\"\""},
        {"a bar inside a quoted value name", "RN: HKCU|Software\\Vendor|\"a|b\""},
        {"generic program names", Utf8("# 通用名称, 未写入: PR: uninstall.exe (a well-known generic name)")},
        {"names other programs use",
         Utf8("# 通用名称, 未写入: PR: helper2.exe (also used by C:\\Program Files\\Other\\helper2.exe)")},
        {"generic folder names", Utf8("# 通用名称, 未写入: FL: SharedKit (also used by C:\\ProgramData\\SharedKit)")},
    };
    for (const Case& expected : present) {
        CONTEXT(expected.what);
        CHECK(HasLine(lines, expected.line));
    }
    // Each text must occur at least once, and every line containing it must start with '#'. That
    // is, it is explained but never written as a record.
    const Case commented[] = {
        {"sub-type to choose", Utf8("子类别: choose the sub-type")},
        {"a name of Windows' folders", "FL: Temp"},
        {"a character without a code page 936 form", "FL: Yun?Cache"},
        {"a file off the system drive", "CF: D:\\Games\\yn.dll"},
        {"an unpaired quote", "CF: C:\\Other\\Tom's\\x.dll"},
        {"a percent sign", "CF: C:\\Other\\100%\\y.dll"},
        {"a module of Windows", "RAXC: mscoree.dll"},
        {"a class that existed", "RAXC: hijack.dll"},
        {"a bar in a key name", "RN: HKLM|SOFTWARE\\Wow6432Node\\Yunfan|Odd"},
        {"a protected key", "RN: HKLM|SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {"a double quote in a value name", "say \"hi\""},
        {"a shared-DLL count", "SharedDLLs"},
        {"another program's value in a protected key", "OtherVendorSync"},
        {"the service", "ynflt (Yunfan Filter): System32\\drivers\\ynflt.sys"},
        {"the shortcut", "notes.lnk -> C:\\Program Files (x86)\\YunfanNotes\\bin\\notes.exe"},
        {"a new folder not in a top folder place", "#   C:\\Other\\Deep\\NewDir"},
        {"the installer cache", "#   C:\\windows\\Installer\\1a2b3c.msi"},
        {"changed files", "#   C:\\windows\\win.ini"},
        {"changed values, on one line", "YunfanNotes.Note\\x0Asecond"},
        {"the noise filter's lines", "#   temporary files: C:\\windows\\Temp\\setup.tmp"},
    };
    for (const Case& expected : commented) {
        CONTEXT(expected.what);
        CHECK(HasLineWith(lines, expected.line));
        for (const std::string& line : lines)
            if (line.find(expected.line) != std::string::npos) CHECK(line[0] == '#');
    }
    // These must not appear anywhere, not even in a comment.
    const Case absent[] = {
        {"a file in a new folder that is no program or module", "readme.txt"},
        {"the shortcut file", "CF: %APPDATA%\\Microsoft"},
        {"a file in a new folder elsewhere", "note.txt"},
        {"generic folder", "FL: bin"},
        {"drivers are IS records only", "CF: %WINDIR%\\system32\\drivers"},
    };
    for (const Case& expected : absent) {
        CONTEXT(expected.what);
        CHECK(!HasLineWith(lines, expected.line));
    }

    ScratchFolder scratch("C:\\", "trace_writer");
    // Proves that the whole source, comments and odd cases included, builds with the real tool.
    CHECK_EQ(BuildWithHdbtool(source.utf8_text, scratch), 0u);
}

TEST(TheCatalogueLineNeedsANameAndFitsTheFilters) {
    TracedChanges changes = Installation();
    // With no registrations there is no name for the catalogue line.
    changes.registrations.clear();
    const TraceMachineFacts facts = Machine();

    const SignatureSourceText unnamed = WriteSignatureSource(changes, {}, Request(), facts);
    CHECK(!unnamed.written);
    // The refusal tells the user to pass a name.
    CHECK(unnamed.error.find("--name NAME") != std::string::npos);

    TraceRequest named = Request();
    named.program_name = "Yunfan Notes";
    named.sub_type = "Photo Tools";
    named.type = "SW";
    named.run_problem = "the installer did not finish in time; still running, left running: helper.exe";
    const SignatureSourceText source = WriteSignatureSource(changes, {}, named, facts);
    CHECK(source.written);
    const std::vector<std::string> lines = Lines(source.utf8_text);
    // The version field is "-" because no registration supplies one. The bitness comes from the
    // program folder in Program Files (x86).
    CHECK(HasLine(lines, "LI: Yunfan Notes|Photo Tools|-|5.1|6.1|" + Utf8("32位")));
    // A given sub-type removes the prompt to choose one.
    CHECK(!HasLineWith(lines, "choose the sub-type"));
    CHECK(HasLineWith(lines, "still running, left running: helper.exe"));

    // A registration whose name cannot be the catalogue name needs one given.
    struct Case {
        const char* what;
        std::string display_name;
    };
    // Each display name is unusable as a catalogue name for the reason given; in every case a name
    // given on the command line lets the same changes be written.
    const Case faulty[] = {
        {"a character without a code page 936 form", "Yunfan ? Notes"},
        {"a bar", "Yunfan|Notes"},
        {"another sub-type's name", "Yunfan Video Players"},
        {"not code page 936", "Yunfan \x81"},
    };
    for (const Case& bad : faulty) {
        CONTEXT(bad.what);
        changes.registrations = {Registration(kUninstall32, bad.display_name)};
        const SignatureSourceText refused = WriteSignatureSource(changes, {}, Request(), facts);
        CHECK(!refused.written);
        CHECK(refused.error.find("--name") != std::string::npos);
        CHECK(WriteSignatureSource(changes, {}, named, facts).written);
    }

    // 64-bit: files in the 64-bit Program Files, or a registration in the 64-bit view.
    changes.registrations = {Registration("HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Yn", "Yn")};
    CHECK(HasLineWith(Lines(WriteSignatureSource(changes, {}, Request(), facts).utf8_text), Utf8("|64位")));
    // A per-user registration says nothing of bitness, so the (x86) files decide it as 32-bit.
    changes.registrations = {Registration("HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Yn", "Yn")};
    CHECK(HasLineWith(Lines(WriteSignatureSource(changes, {}, Request(), facts).utf8_text), Utf8("|32位")));
    // One program file in the 64-bit Program Files turns the answer to 64-bit even with the
    // per-user registration.
    changes.added_paths.push_back({"C:\\Program Files\\Yn64\\yn.exe", false});
    CHECK(HasLineWith(Lines(WriteSignatureSource(changes, {}, Request(), facts).utf8_text), Utf8("|64位")));
}

TEST(TheFileNameGivesTheKeyAndTheFolderTheType) {
    struct Case {
        const char* file;
        const char* requested_type;
        bool ok;
        const char* type;
        const char* key;
    };
    // The folder gives the type, or NM when the folder is not a type. The file name is upper-cased
    // and spaces, underscores and dots become hyphens: "Piao Yun_2.0" gives "PIAO-YUN-2-0". A
    // requested type must agree with the folder and be known; the name must end in .sig and keep
    // some ASCII letters or digits.
    const Case cases[] = {
        {"signatures/SW/xinglan-player.sig", "", true, "SW", "SW-XINGLAN-PLAYER"},
        {"C:\\work\\MW\\Piao Yun_2.0.SIG", "", true, "MW", "MW-PIAO-YUN-2-0"},
        {"C:\\work\\other\\tool.sig", "", true, "NM", "NM-TOOL"},
        {"tool.sig", "SW", true, "SW", "SW-TOOL"},
        {"NM\\tool.sig", "SW", false, "", ""},
        {"tool.txt", "", false, "", ""},
        {"SW\\__.sig", "", false, "", ""},
        {"SW\\\xD4\xC6\xB7\xAB.sig", "", false, "", ""},
        {"tool.sig", "XX", false, "", ""},
    };
    for (const Case& c : cases) {
        CONTEXT(c.file);
        std::string type, key, error;
        CHECK_EQ(SignatureKeyOf(c.file, c.requested_type, type, key, error), c.ok);
        if (!c.ok) {
            // Every refusal explains itself.
            CHECK(!error.empty());
            continue;
        }
        CHECK_EQ(type, std::string(c.type));
        CHECK_EQ(key, std::string(c.key));
    }
}

// The snapshot after the installation, by hand: a new protected Run key on a fresh machine holds
// the program's value and a noise key; a new class and a changed server of an existing class.
TEST(NewKeysAreReadFromTheSnapshotAfterTheInstallation) {
    MachineSnapshot after;
    after.windows_folder = "C:\\windows";
    // Adds a key and its REG_SZ values. first_value indexes the values appended here, so each
    // key's values are contiguous and keys must be added in order. A NUL is appended to each
    // value's data, as REG_SZ data stores it.
    const auto key = [&](const std::string& path, std::vector<std::pair<std::string, std::string>> values) {
        SnapshotKey snapshot_key;
        snapshot_key.path = after.texts.Add(path);
        snapshot_key.first_value = static_cast<std::uint32_t>(after.values.size());
        snapshot_key.value_count = static_cast<std::uint32_t>(values.size());
        for (const auto& [name, data] : values) {
            SnapshotValue value;
            value.name = after.texts.Add(name);
            value.type = REG_SZ;
            value.data = after.texts.Add(data + std::string(1, '\0'));
            after.values.push_back(value);
        }
        after.keys.push_back(snapshot_key);
    };
    // In the snapshot's order: HKCU before HKLM, a key before what lies below it.
    const std::string classes = "HKLM|SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{88888888-2222-3333-4444-555555555555}";
    key("HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run", {{"YunfanNotes", "notes.exe"}, {"FileMRU", "x"}});
    key("HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run\\LastMRU", {});
    key("HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run\\YunfanSub", {});
    key(classes, {{"", "Yunfan Shell"}});
    key(classes + "\\InprocServer32", {{"", "\"C:\\Program Files (x86)\\YunfanNotes\\ynext.dll\""}, {"ThreadingModel", "Both"}});

    TracedChanges changes;
    // The protected Run key is new as a whole, and the class key is new. The changed value below
    // belongs to a class that already existed.
    changes.added_keys = {"HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run", classes};
    changes.values = {{"HKLM|SOFTWARE\\Classes\\CLSID\\{99999999-2222-3333-4444-555555555555}\\LocalServer32", "",
                       REG_SZ, "C:\\Yunfan\\yserver.exe /automation", true}};
    // The protected key is opened up into what it holds. Its subkey YunfanSub becomes an added key
    // and its program value a value; the MRU value and key go to filtered. The Run key itself
    // leaves added_keys.
    OpenUpProtectedKeys(after, changes);
    CHECK_EQ(changes.added_keys, (std::vector<std::string>{
                                     "HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run\\YunfanSub", classes}));
    CHECK_EQ(changes.values.size(), 2u);
    CHECK_EQ(changes.values.back().name, std::string("YunfanNotes"));
    CHECK_EQ(changes.filtered.size(), 2u);  // the MRU value and the MRU key

    // The new class's module comes from its InprocServer32 default value with the quotes removed.
    // The changed LocalServer32 of the existing class gives its program with the arguments cut,
    // marked as replaced.
    const std::vector<TracedComClass> found = TracedComClasses(after, changes);
    CHECK_EQ(found.size(), 2u);
    if (found.size() == 2) {
        CHECK_EQ(found[0].clsid, std::string("{88888888-2222-3333-4444-555555555555}"));
        CHECK_EQ(found[0].module, std::string("C:\\Program Files (x86)\\YunfanNotes\\ynext.dll"));
        CHECK(!found[0].replaced);
        CHECK_EQ(found[1].module, std::string("C:\\Yunfan\\yserver.exe"));
        CHECK(found[1].replaced);
    }
}
