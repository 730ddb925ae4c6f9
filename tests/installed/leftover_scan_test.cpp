// The leftover scan against the prefix's real registry and files: a fictional program left
// behind as uninstallers leave programs, beside the decoys a careless rule would take (a sibling
// product of the same publisher sharing its folders, a program of a similar name, a generic
// folder named like one of its program files, another program installed inside its folder).
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check.h"
#include "file_system.h"
#include "installed_programs.h"
#include "known_folders.h"
#include "leftover_cleanup.h"
#include "leftover_scan.h"
#include "planted_program.h"
#include "scheduled_tasks.h"
#include "scratch_folder.h"
#include "shared_location_keys.h"
#include "text_rules.h"

namespace {

// Plants a fictional program, Marrowby Notes, through PlantedProgram, with its files, registry
// keys, Run value, App Paths entry, shortcut, scheduled task and shell extension, and plants
// decoys beside it. Each test then reads the installed programs, finds the planted registration by
// its id and scans with FindLeftovers. The first test checks that every expected item is reported
// at its confidence, unrefused, and that no decoy is reported. The second removes everything at
// medium level or above and checks what is gone and what stays. PlantedProgram removes whatever
// the test left when it goes out of scope, and COM must be initialised before planting because
// shortcuts go through it.
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kUserRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Task paths as ListScheduledTasks reports them: the folder and the name passed to Task in Plant,
// joined by a backslash.
const char kNotesTask[] = "\\Marrowby Labs\\Marrowby Sync";
const char kSketchTask[] = "\\Marrowby Labs\\Sketch Sync";
// Class identifiers of the two planted shell extensions. The first is served from the Notes
// install folder and the second from the Sketch folder, so only the first may be reported.
const char kInkClass[] = "{5C0FF1D2-7E4B-4D61-9A0B-3C8D2E6F1A47}";
const char kSketchClass[] = "{0B9E2A63-18D4-4F7A-B5C2-94E1D07A3F58}";
const char kClasses[] = "SOFTWARE\\Classes\\CLSID\\";
const char kApproved[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";
const char kMenuHandler[] = "SOFTWARE\\Classes\\*\\shellex\\ContextMenuHandlers\\MarrowbyInk";
const char kAppPaths[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\marrowby.exe";

// Members are initialised in declaration order, so install can use program_files and addon can use
// install. With ProgramFiles set to C:\Program Files, install is C:\Program Files\Marrowby Notes
// and addon is C:\Program Files\Marrowby Notes\Inkwell Addon, a program inside the other one's
// folder.
struct Layout {
    std::string program_files = EnvironmentVariable("ProgramFiles");
    std::string roaming = EnvironmentVariable("APPDATA");
    std::string local = EnvironmentVariable("LOCALAPPDATA");
    std::string program_data = EnvironmentVariable("ProgramData");
    std::string install = program_files + "\\Marrowby Notes";
    std::string addon = install + "\\Inkwell Addon";
};

// Writes the three uninstall values that ReadInstalledPrograms and the scan read. The uninstall
// key is both the key written and the top key recorded, so PlantedProgram deletes it whole.
void Register(PlantedProgram& machine, const std::string& key, const std::string& name, const std::string& publisher,
              const std::string& folder) {
    machine.Value(HKEY_LOCAL_MACHINE, kUninstall + key, kUninstall + key, "DisplayName", name);
    machine.Value(HKEY_LOCAL_MACHINE, kUninstall + key, kUninstall + key, "Publisher", publisher);
    machine.Value(HKEY_LOCAL_MACHINE, kUninstall + key, kUninstall + key, "InstallLocation", folder);
}

// A COM class served from dll and a shell extension's approval of it.
void PlantShellExtension(PlantedProgram& machine, const std::string& clsid, const std::string& dll) {
    const std::string key = std::string(kClasses) + clsid;
    // The class key is recorded as the top key, so cleanup deletes it together with its
    // InprocServer32 subkey. The default value ("") holds the dll path.
    machine.Value(HKEY_LOCAL_MACHINE, key, key + "\\InprocServer32", "", dll);
    // The Approved key is shared by every extension on the machine, so only this value is recorded
    // and deleted, never the key.
    machine.ValueInSharedKey(HKEY_LOCAL_MACHINE, kApproved, clsid, "shell extension");
}

// Marrowby Notes as its uninstaller left it (registration and all), and the decoys around it.
void Plant(PlantedProgram& machine, const Layout& at) {
    // The version in the display name and the "Ltd" in the publisher must not reach the target:
    // the first test expects the product "Marrowby Notes" and the publisher "Marrowby Labs".
    Register(machine, "Marrowby Notes", "Marrowby Notes 2.3", "Marrowby Labs Ltd", at.install);
    machine.Value(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "Marrowby Notes", std::string(kUninstall) + "Marrowby Notes",
                  "UninstallString", "\"" + at.install + "\\uninstall.exe\"");
    // data.exe shares its stem with the generic ProgramData\Data folder planted last, which must
    // stay unreported.
    for (const char* file : {"\\marrowby.exe", "\\data.exe", "\\uninstall.exe", "\\plugins\\ink.dll"})
        machine.File(at.install + file);
    machine.File(at.roaming + "\\Marrowby Labs\\Marrowby Notes\\settings.ini");
    machine.File(at.local + "\\Marrowby Notes\\cache.bin");
    machine.File(at.local + "\\marrowby\\log.txt");
    // The recorded top key is the publisher key, so cleanup also removes the Sketch subkey planted
    // later. The scan itself must report only the Notes subkey.
    machine.Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Marrowby Labs", "SOFTWARE\\Marrowby Labs\\Marrowby Notes", "Path", at.install);
    // A key under HKEY_CURRENT_USER, which the scan names under HKU with the user's SID (see
    // UserItem).
    machine.Value(HKEY_CURRENT_USER, "Software\\Marrowby Notes", "Software\\Marrowby Notes", "Window", "0 0 640 480");
    machine.ValueInSharedKey(HKEY_CURRENT_USER, kUserRun, "MarrowbyTray", "\"" + at.install + "\\marrowby.exe\" /tray");
    machine.Value(HKEY_LOCAL_MACHINE, kAppPaths, kAppPaths, "", at.install + "\\marrowby.exe");
    machine.Shortcut(EnvironmentVariable("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Marrowby Notes.lnk",
                     at.install + "\\marrowby.exe");
    machine.Task("\\Marrowby Labs", "Marrowby Sync", at.install + "\\marrowby.exe");
    PlantShellExtension(machine, kInkClass, at.install + "\\plugins\\ink.dll");
    // The context menu handler's default value names the Notes class, which ties this key to the
    // program only through the CLSID.
    machine.Value(HKEY_LOCAL_MACHINE, kMenuHandler, kMenuHandler, "", kInkClass);

    // The decoys.
    Register(machine, "Marrowby Sketch", "Marrowby Sketch", "Marrowby Labs Ltd", at.program_files + "\\Marrowby Sketch");
    machine.File(at.program_files + "\\Marrowby Sketch\\sketch.exe");
    machine.File(at.roaming + "\\Marrowby Labs\\Marrowby Sketch\\settings.ini");
    machine.Task("\\Marrowby Labs", "Sketch Sync", at.program_files + "\\Marrowby Sketch\\sketch.exe");
    PlantShellExtension(machine, kSketchClass, at.program_files + "\\Marrowby Sketch\\sketch.dll");
    machine.Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Marrowby Labs\\Marrowby Sketch", "SOFTWARE\\Marrowby Labs\\Marrowby Sketch",
                  "Path", at.program_files + "\\Marrowby Sketch");
    // A different publisher, with a name that begins with the product name, so a prefix match
    // would take its folders.
    Register(machine, "Marrowby Notes Plus", "Marrowby Notes Plus", "Quernstone", at.program_files + "\\Marrowby Notes Plus");
    machine.File(at.program_files + "\\Marrowby Notes Plus\\plus.exe");
    machine.File(at.local + "\\Marrowby Notes Plus\\cache.bin");
    // Installed inside the Notes install folder, so that folder may not be reported as a whole;
    // only its other contents may be reported, item by item.
    Register(machine, "Inkwell Addon", "Inkwell Addon", "Quernstone", at.addon);
    machine.File(at.addon + "\\inkwell.dll");
    machine.File(at.program_data + "\\Data\\shared.db");  // named like the program file data.exe
}

// Compares upper-cased strings because the scan may spell paths and keys in another case than the
// test. Returns the first match, or nullptr when there is none.
const Leftover* FindItem(const ProgramLeftovers& found, const std::string& item) {
    for (const Leftover& leftover : found.items)
        if (UpperCased(leftover.item) == UpperCased(item)) return &leftover;
    return nullptr;
}

// Shortcuts are written and read through COM.
struct ComOnThisThread {
    // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when COM is already initialised
    // on the thread. Each successful call is balanced by the CoUninitialize in the destructor.
    ComOnThisThread() { CHECK(SUCCEEDED(CoInitialize(nullptr))); }
    ~ComOnThisThread() { CoUninitialize(); }
};

// The user's own key of the program, as the scan spells it (HKU\<sid>).
std::string UserItem(const std::string& path) { return "HKU|" + CurrentUserHive() + "\\" + path; }

}  // namespace

TEST(LeftoversAreFoundWithTheirConfidenceAndTheDecoysAreNot) {
    const ComOnThisThread com;
    const Layout at;
    PlantedProgram machine;
    Plant(machine, at);

    const InstalledPrograms installed = ReadInstalledPrograms();
    // The id is the scan's own spelling, "HKLM|" followed by the key path. The early return keeps
    // a failed lookup from being dereferenced.
    const InstalledProgram* notes = FindInstalledProgram(installed, std::string("HKLM|") + kUninstall + "Marrowby Notes");
    CHECK(notes != nullptr);
    if (!notes) return;
    const LeftoverTarget target = PrepareLeftoverTarget(*notes);
    CHECK_EQ(target.names.product, std::string("Marrowby Notes"));
    CHECK_EQ(target.names.publisher, std::string("Marrowby Labs"));
    // The whole installed list goes in beside the single target, and the decoy programs are
    // registered in that list.
    const std::vector<ProgramLeftovers> found = FindLeftovers({target}, installed);
    CHECK_EQ(found.size(), static_cast<std::size_t>(1));
    if (found.size() != 1) return;

    // Items are spelled as the scan reports them: files and folders as paths, keys as root|path,
    // values as root|key|name, and tasks as task paths.
    const struct {
        std::string item;
        Confidence level;
    } expected[] = {
        {std::string("HKLM|") + kUninstall + "Marrowby Notes", Confidence::kHigh},
        // The install folder holds another program's: what is around it is taken, one by one.
        {at.install + "\\marrowby.exe", Confidence::kHigh},
        {at.install + "\\data.exe", Confidence::kHigh},
        {at.install + "\\plugins", Confidence::kHigh},
        {at.roaming + "\\Marrowby Labs\\Marrowby Notes", Confidence::kHigh},
        {"HKLM|SOFTWARE\\Marrowby Labs\\Marrowby Notes", Confidence::kHigh},
        {UserItem(std::string(kUserRun) + "|MarrowbyTray"), Confidence::kHigh},
        {std::string("HKLM|") + kAppPaths, Confidence::kHigh},
        {kNotesTask, Confidence::kHigh},
        {std::string("HKLM|") + kClasses + kInkClass, Confidence::kHigh},
        {std::string("HKLM|") + kApproved + "|" + kInkClass, Confidence::kHigh},
        {std::string("HKLM|") + kMenuHandler, Confidence::kHigh},
        {EnvironmentVariable("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Marrowby Notes.lnk", Confidence::kHigh},
        {at.local + "\\Marrowby Notes", Confidence::kMedium},
        {UserItem("Software\\Marrowby Notes"), Confidence::kMedium},
        {at.local + "\\marrowby", Confidence::kLow},
    };
    // Each row is labelled with its item, so a failure names the item. A missing item skips to the
    // next row instead of dereferencing null.
    for (const auto& want : expected) {
        check::Context row(want.item);
        const Leftover* leftover = FindItem(found[0], want.item);
        CHECK(leftover != nullptr);
        if (!leftover) continue;
        CHECK_EQ(leftover->Level(), want.level);
        CHECK(!leftover->refused);
    }
    // The decoys are the install folder itself, the addon, the shared publisher folder and key,
    // the sibling product's folder, key, task and approval, the similarly named product, and the
    // generic Data folder.
    for (const std::string& decoy :
         {at.install, at.addon, at.roaming + "\\Marrowby Labs", at.roaming + "\\Marrowby Labs\\Marrowby Sketch",
          std::string("HKLM|SOFTWARE\\Marrowby Labs"), std::string("HKLM|SOFTWARE\\Marrowby Labs\\Marrowby Sketch"),
          at.local + "\\Marrowby Notes Plus", at.program_files + "\\Marrowby Notes Plus", at.program_data + "\\Data",
          at.program_files + "\\Marrowby Sketch", std::string(kSketchTask),
          std::string("HKLM|") + kApproved + "|" + kSketchClass}) {
        check::Context row("decoy " + decoy);
        CHECK(FindItem(found[0], decoy) == nullptr);
    }
}

TEST(TheCleanUpTakesWhatTheLevelSelectsAndLeavesTheDecoys) {
    const ComOnThisThread com;
    const Layout at;
    PlantedProgram machine;
    Plant(machine, at);
    // Holds the backups RemoveLeftovers writes before removing anything, and is removed with the
    // scratch folder.
    ScratchFolder backups(EnvironmentVariable("TEMP"), "leftover-backups");

    const InstalledPrograms installed = ReadInstalledPrograms();
    const InstalledProgram* notes = FindInstalledProgram(installed, std::string("HKLM|") + kUninstall + "Marrowby Notes");
    CHECK(notes != nullptr);
    if (!notes) return;
    const std::vector<ProgramLeftovers> found = FindLeftovers({PrepareLeftoverTarget(*notes)}, installed);
    StringList log;
    // AtLevel(kMedium) selects the high and medium items. The log callback collects every line for
    // the check at the end of the test.
    const LeftoverTally tally =
        RemoveLeftovers(found[0], AtLevel(Confidence::kMedium), backups.Path(), [&](const std::string& line) { log.push_back(line); });
    CHECK_EQ(tally.not_removed, 0);
    // The expected table of the first test has 13 high and 2 medium items, so 13 + 2 = 15 is the
    // lowest count that covers them.
    CHECK(tally.removed >= 15);
    CHECK(!FileExists(at.install + "\\marrowby.exe"));
    CHECK(!DirectoryExists(at.roaming + "\\Marrowby Labs\\Marrowby Notes"));
    CHECK(!DirectoryExists(at.local + "\\Marrowby Notes"));
    CHECK(!KeyExists(HKEY_CURRENT_USER, "Software\\Marrowby Notes"));
    CHECK(!ValueExists(HKEY_CURRENT_USER, kUserRun, "MarrowbyTray"));
    CHECK(!FileExists(EnvironmentVariable("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Marrowby Notes.lnk"));
    // Keys under HKEY_LOCAL_MACHINE are checked in the same view PlantedProgram wrote them in,
    // which is the 64-bit view on 64-bit Windows.
    CHECK(!KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "Marrowby Notes", MachineViewFlag()));
    // Below the level asked for: kept.
    CHECK(DirectoryExists(at.local + "\\marrowby"));
    // The decoys, and the other program inside the install folder.
    CHECK(FileExists(at.addon + "\\inkwell.dll"));
    CHECK(FileExists(at.roaming + "\\Marrowby Labs\\Marrowby Sketch\\settings.ini"));
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Marrowby Labs\\Marrowby Sketch", MachineViewFlag()));
    CHECK(FileExists(at.local + "\\Marrowby Notes Plus\\cache.bin"));
    CHECK(FileExists(at.program_data + "\\Data\\shared.db"));
    // The Notes approval value is gone while the Sketch one stays, so only the value was removed
    // from the shared key, not the key itself.
    CHECK(!ValueExists(HKEY_LOCAL_MACHINE, kApproved, kInkClass, MachineViewFlag()));
    CHECK(ValueExists(HKEY_LOCAL_MACHINE, kApproved, kSketchClass, MachineViewFlag()));
    CHECK(!KeyExists(HKEY_LOCAL_MACHINE, kMenuHandler, MachineViewFlag()));
    // Tasks are compared by full path, the same spelling as kNotesTask and kSketchTask.
    StringList tasks;
    for (const ScheduledTask& task : ListScheduledTasks()) tasks.push_back(task.path);
    CHECK(std::find(tasks.begin(), tasks.end(), kNotesTask) == tasks.end());
    CHECK(std::find(tasks.begin(), tasks.end(), kSketchTask) != tasks.end());
    for (const std::string& line : log) CHECK(line.find("未能") == std::string::npos);
}
