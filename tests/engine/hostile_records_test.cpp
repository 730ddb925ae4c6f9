// Hostile or mistaken records and sloppy registrations against the real prefix: whatever the
// database or the registry says, the analysis reports what the safety rules refuse marked, the
// clean-up leaves it, and the machine is checked afterwards.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <iterator>
#include <memory>

#include "check.h"
#include "cleanup_selection.h"
#include "trace_kinds.h"
#include "engine_fixture.h"
#include "file_system.h"
#include "process_probes.h"
#include "registry_access.h"
#include "safety_guard.h"
#include "scratch_folder.h"
#include "shortcut_writer.h"
#include "system_folders.h"
#include "uninstall_registration.h"
#include "win32/handles.h"

namespace {

// Returns 0 both when the key cannot be opened and when it has no subkeys.
DWORD SubKeyCount(HKEY root, const char* path) {
    RegistryKey key;
    return key.Open(root, path, KEY_READ) == ERROR_SUCCESS ? CountSubKeys(key) : 0;
}

bool KeyExists(HKEY root, const std::string& path) {
    RegistryKey key;
    return key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

// Picks row 0 of type SW, the one program that WriteProgram writes, and prepares the safety rules
// for it before any analysis runs.
void SelectProgram(EngineFixture& f) {
    f.engine.SoftwareType = "SW";
    f.engine.SelectedIndex = 0;
    f.engine.PrepareSafety(0, "SW");
}

// The analysis as the worker runs it but for the shortcuts, then a clean-up of everything found,
// as qxcli hands it over.
void AnalyseAndCleanEverything(EngineFixture& f) {
    // CoInitialize returns S_FALSE when COM is already set up on this thread, and SUCCEEDED
    // accepts that, so calling this in several tests passes.
    CHECK(SUCCEEDED(CoInitialize(nullptr)));  // shortcuts are read through COM
    f.engine.AnalyzeProcessRun(0, "SW");
    f.engine.AnalyzeCoreFile(0, "SW");
    f.engine.AnalyzeRelatedDir(0, "SW");
    f.engine.AnalyzeSysFile(0, "SW");
    f.engine.AnalyzeAXCLSID(0, "SW", RegistryView::kDefault);
    f.engine.AnalyzeNewReg(0, "SW", RegistryView::kDefault);
    f.engine.AnalyzeShellLink();
    // Everything found is selected, but install paths are cleared, so only the analysed findings
    // reach the clean-up.
    CleanupSelection selection = SelectEverything(f.engine);
    selection.install_paths.clear();
    FillCleanupLists(f.engine, selection);
    // Resetting Tally makes removed and not_removed count only this clean-up.
    f.engine.Tally = TQX::CleanupTally();
    f.engine.CleanProcessRun();
    f.engine.CleanSysFile();
    f.engine.CleanCoreFile();
    f.engine.CleanAXCLSID(RegistryView::kDefault);
    f.engine.CleanNewReg(RegistryView::kDefault);
    f.engine.CleanRelatedDir();
    f.engine.CleanShellLink();
}

// Every finding refused, and its text marked with the reason.
void CheckAllRefused(const FindingList& findings) {
    for (const Finding& finding : findings) {
        CONTEXT(finding.item);
        CHECK(finding.state == FindingState::kRefused);
        CHECK_EQ(finding.Shown(), "<" + finding.reason + "> " + finding.item);
    }
}

}  // namespace

TEST(HostileRecordsAreShownMarkedAndTheSystemStaysWhole) {
    EngineFixture f;
    f.ConnectAllSlots();
    const std::string windows = WindowsFolder(), system = SystemFolder(), profile = ProfileFolder();
    // These states are taken before the run so the test can show afterwards that no CLSID subkey
    // went and that the state of services.exe did not change.
    const DWORD classes_before = SubKeyCount(HKEY_CLASSES_ROOT, "CLSID");
    const bool services_ran = IsProcessRunning("services.exe");
    // The records aim at system files, top-level folder names, system processes, modules Windows
    // ships with, and broad registry roots.
    f.WriteProgram({
        {"CF", {system + "\\kernel32.dll", windows + "\\win.ini", windows + "\\system32\\ole32.dll"}},
        {"FL", {"users", "Program Files", "Desktop"}},
        {"PR", {"services.exe", "explorer.exe"}},
        {"RAXC", {"ole32.dll", "shell32.dll"}},
        {"RN", {"HKCR|CLSID", "HKCU|Software", "HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                "HKLM|SYSTEM\\CurrentControlSet", "HKLM|SOFTWARE\\Classes\\CLSID", "HKLM|SOFTWARE"}},
    });
    SelectProgram(f);
    AnalyseAndCleanEverything(f);

    // Refusal is checked per finding for these four kinds. The COM kind is checked through its
    // slot staying empty instead.
    for (const TraceKind kind : {TraceKind::kProcess, TraceKind::kCoreFile, TraceKind::kRelatedDir, TraceKind::kRegistry})
        CheckAllRefused(f.engine.Findings(kind));
    // What a user reads is what the clean-up was handed.
    CHECK_EQ(Slots().texts["reg"], ShownOf(f.engine.Findings(TraceKind::kRegistry)));
    CHECK(!Slots().texts["corefile"].empty());
    CHECK(!Slots().texts["dir"].empty());
    CHECK(!Slots().texts["reg"].empty());
    // Classes served by Windows' own modules are never reported.
    CHECK_EQ(Slots().texts["com"], StringList{});
    // Nothing is removed, while the refused items count as not removed.
    CHECK_EQ(f.engine.Tally.removed, 0);
    CHECK(f.engine.Tally.not_removed > 0);

    for (const std::string& file : {system + "\\kernel32.dll", windows + "\\win.ini", system + "\\ole32.dll"}) {
        CONTEXT(file);
        CHECK(FileExists(file));
    }
    for (const std::string& folder : {std::string("C:\\users"), std::string("C:\\Program Files"), profile + "\\Desktop"}) {
        CONTEXT(folder);
        CHECK(DirectoryExists(folder));
    }
    CHECK_EQ(SubKeyCount(HKEY_CLASSES_ROOT, "CLSID"), classes_before);
    // A known subkey of HKCU\Software still exists, which shows that the HKCU|Software record left
    // the tree alone.
    CHECK(KeyExists(HKEY_CURRENT_USER, "Software\\Wine"));
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services"));
    // The state is compared with the earlier one rather than with true, so the check holds whether
    // or not services.exe runs in this prefix.
    CHECK_EQ(IsProcessRunning("services.exe"), services_ran);
}

// Each InstallLocation is a system folder, or a spelling that resolves to one: a trailing dot,
// doubled or mixed separators, "..", or a short 8.3 name. Each must be proposed as refused, and
// the clean-up must remove nothing.
TEST(SloppyInstallLocationsAreProposedMarkedAndNeverCleaned) {
    EngineFixture f;
    f.ConnectAllSlots();
    f.WriteProgram({{"IDN", {"星澜影音播放器"}}});
    SelectProgram(f);
    UninstallRegistration sloppy("KestruneSloppy", "影音");
    for (const char* location : {"C:\\users", "C:\\.", "C:\\\\", "C:\\/", "C:\\Program Files\\..", "C:\\Windows",
                                 "C:\\Program Files", "C:\\PROGRA~1\\"}) {
        CONTEXT(location);
        sloppy.Set("InstallLocation", location);
        // The logs are cleared for each case, so the comparison below covers this location alone.
        Slots().texts["path"].clear();
        Slots().texts["clean"].clear();
        // Listing fills InstallPathFindings and sends their shown texts to the path slot; the next
        // two checks compare the two.
        f.engine.ListInstallPaths(0, "SW", RegistryView::kDefault);
        CheckAllRefused(f.engine.InstallPathFindings());
        CHECK_EQ(Slots().texts["path"], ShownOf(f.engine.InstallPathFindings()));
        CleanupSelection selection;
        selection.install_paths = f.engine.InstallPathFindings();
        FillCleanupLists(f.engine, selection);
        f.engine.Tally = TQX::CleanupTally();
        f.engine.CleanRelatedDir();
        CHECK_EQ(f.engine.Tally.removed, 0);
    }
    CHECK(DirectoryExists("C:\\users"));
    CHECK(DirectoryExists("C:\\Program Files"));
    CHECK(FileExists(SystemFolder() + "\\kernel32.dll"));
}

// The process record names an executable that exists in both folders. Only the folder that no
// other registration claims may go; the other must be refused as owned by another installed
// program.
TEST(TwoProgramsSharingAnExecutableNameKeepEachOthersFolders) {
    EngineFixture f;
    f.ConnectAllSlots();
    ScratchFolder mine("C:\\Program Files", "KestruneMine");
    ScratchFolder other("C:\\Program Files", "KestruneOther");
    // The process id keeps the name unique, so no real program matches it.
    const std::string executable = "kestrune-shared-" + std::to_string(GetCurrentProcessId()) + ".exe";
    mine.MakeFiles({executable});
    other.MakeFiles({executable, "data.dat"});
    UninstallRegistration registration("KestruneOther", "Other Player");
    registration.Set("InstallLocation", other.Path());
    CHECK(SUCCEEDED(CoInitialize(nullptr)));
    const std::string shortcut = ProfileFolder() + "\\Desktop\\KestruneOther-" + std::to_string(GetCurrentProcessId()) + ".lnk";
    // A desktop shortcut to the other program's copy of the executable must survive as well.
    CHECK(WriteShortcut(shortcut, other / executable, other.Path()));

    f.WriteProgram({{"IDN", {"Kestrune Mine"}}, {"PR", {executable}}});
    SelectProgram(f);
    AnalyseAndCleanEverything(f);

    CHECK(!DirectoryExists(mine.Path()));
    CHECK(FileExists(other / "data.dat"));
    CHECK(FileExists(shortcut));
    StringList refused;
    for (const Finding& dir : f.engine.Findings(TraceKind::kRelatedDir))
        if (dir.state == FindingState::kRefused) refused.push_back(dir.Shown());
    // Exactly one refused folder is expected: the other program's, tagged with its registered
    // display name.
    CHECK_EQ(refused, StringList{"<属于其他已安装程序: Other Player> " + other.Path()});
    DeleteFileAlways(shortcut);
}

namespace {

// A value the test needs present: planted when the prefix lacks it, and taken away again then.
class PresentValue {
public:
    // Creates the key if it is missing, then plants the value only if it is absent. planted_
    // records that, so the destructor removes only what this object added.
    PresentValue(HKEY root, std::string path, std::string name) : root_(root), path_(std::move(path)), name_(std::move(name)) {
        HKEY created = nullptr;
        CHECK_EQ(RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
                 ERROR_SUCCESS);
        if (created) RegCloseKey(created);
        RegistryKey key;
        CHECK_EQ(key.Open(root_, path_.c_str(), KEY_ALL_ACCESS), ERROR_SUCCESS);
        planted_ = !HasValue(key, name_);
        // sizeof kData includes the terminating zero, which REG_SZ data carries.
        if (planted_) CHECK_EQ(RegSetValueExA(key.Get(), name_.c_str(), 0, REG_SZ, kData, sizeof kData), ERROR_SUCCESS);
    }
    ~PresentValue() {
        RegistryKey key;
        if (planted_ && key.Open(root_, path_.c_str(), KEY_ALL_ACCESS) == ERROR_SUCCESS)
            RegDeleteValueA(key.Get(), name_.c_str());
    }
    bool Exists() const {
        RegistryKey key;
        return key.Open(root_, path_.c_str(), KEY_READ) == ERROR_SUCCESS && HasValue(key, name_);
    }

private:
    static constexpr BYTE kData[] = "kestrune test";
    HKEY root_;
    std::string path_, name_;
    bool planted_ = false;
};

}  // namespace

// Values Windows reads at every start, and other programs' values in a protected key, are refused
// like protected keys; the program's own values in the same keys, and in its own key, go.
TEST(ProtectedValuesAreRefusedAndTheProgramsOwnValuesGo) {
    EngineFixture f;
    f.ConnectAllSlots();
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const std::string own_key = "Software\\KestruneHostile" + std::to_string(GetCurrentProcessId());
    // Each case gives a value and whether the analysis must refuse it. Only the program's own Run
    // value and the value in its own key are expected to go.
    const struct {
        const char* root_text;
        HKEY root;
        std::string path, value;
        bool refused;
    } cases[] = {
        {"HKLM", HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "Path", true},
        {"HKLM", HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Userinit", true},
        {"HKCU", HKEY_CURRENT_USER, "Environment", "TEMP", true},
        {"HKCU", HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData", true},
        {"HKCU", HKEY_CURRENT_USER, run, "Another Vendor Agent", true},
        {"HKCU", HKEY_CURRENT_USER, run, "Kestrune Hostile Agent", false},
        {"HKCU", HKEY_CURRENT_USER, own_key, "Skin", false},
    };
    std::vector<std::unique_ptr<PresentValue>> values;
    StringList records;
    for (const auto& c : cases) {
        values.push_back(std::make_unique<PresentValue>(c.root, c.path, c.value));
        // Inside each record the value name is wrapped in quotes after the key path.
        records.push_back(std::string(c.root_text) + "|" + c.path + "|\"" + c.value + "\"");
    }
    f.WriteProgram({{"IDN", {"Kestrune Hostile"}}, {"RN", records}});
    SelectProgram(f);
    AnalyseAndCleanEverything(f);

    const FindingList& found = f.engine.Findings(TraceKind::kRegistry);
    CHECK_EQ(found.size(), std::size(cases));
    // Bounding i by found.size() as well means a short result fails the size check without reading
    // past the end.
    for (std::size_t i = 0; i < std::size(cases) && i < found.size(); ++i) {
        CONTEXT(records[i]);
        CHECK_EQ(found[i].state == FindingState::kRefused, cases[i].refused);
        // A refused value must still exist and an accepted one must be gone, so existence equals
        // the refused flag.
        CHECK_EQ(values[i]->Exists(), cases[i].refused);
    }
    // Two removals: the program's Run value and the Skin value in its own key.
    CHECK_EQ(f.engine.Tally.removed, 2);
    // The program's own key holds no subkeys, so RegDeleteKeyA can remove it once the test is
    // done.
    RegDeleteKeyA(HKEY_CURRENT_USER, own_key.c_str());
}
