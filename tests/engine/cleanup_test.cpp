/*
 * Drives the engine's clean-up steps end to end against real files, folders, registry keys and a
 * child process, then checks both the lines sent to the "clean" slot and what is left on the
 * machine. Each test builds a CleanupSelection and hands it to FillCleanupLists, which shapes the
 * engine's work lists; only after that are the Clean methods called, so that order is required.
 * Backup tests open a backup with BeginBackup before cleaning, close it with EndBackup, and then
 * read the copies and the manifest in LastBackupFolder. Tally and the log persist across calls on
 * one fixture, so tests clear them between passes.
 */
#include <windows.h>

#include "backup_restore.h"
#include "check.h"
#include "cleanup_selection.h"
#include "engine_fixture.h"
#include "file_system.h"
#include "finding.h"
#include "registry_fixture.h"
#include "restart_deletion.h"
#include "scratch_folder.h"
#include "shared_location_keys.h"
#include "win32/handles.h"

namespace {

// Returns the folder of the running test program with its trailing backslash kept, because
// find_last_of gives the backslash position and +1 includes it. For example, C:\t\tests.exe gives
// C:\t\. If GetModuleFileNameA fails, path stays empty, find_last_of returns npos, npos+1 wraps to
// 0, and the result is empty.
std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The result of ReadWholeFile is not checked, so on a read failure the caller sees only whatever
// ReadWholeFile left in contents, and the comparison in the test fails.
std::string ReadWholeFileText(const std::string& path) {
    std::string contents;
    ReadWholeFile(path, contents);
    return contents;
}

// A file held open without delete sharing, so the system refuses to delete it.
KernelHandle LockFile(const std::string& path) {
    // The share mode FILE_SHARE_READ leaves out delete and write sharing, so other opens for
    // deletion fail while the returned handle lives. Callers check IsOpen before they rely on the
    // lock.
    return KernelHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

}  // namespace

// Covers every outcome in one pass: removed items, items already gone, a protected value that is
// skipped, and items held open that are scheduled for removal at restart. It then checks how a
// second pass treats an item that is already pending.
TEST(CleanupReportsWhatWasRemovedAndWhatWasNot) {
    EngineFixture f;
    f.ConnectAllSlots();
    // All the scratch files live under one folder on C:, so every path in the expected log is
    // built from drive.Path().
    ScratchFolder drive("C:\\", "KestruneEngineClean");
    const std::string read_only = drive.Path() + "\\readonly.dll", locked = drive.Path() + "\\locked.dll";
    const std::string clean_dir = drive.Path() + "\\Clean", busy_dir = drive.Path() + "\\Busy";
    for (const std::string& folder : {clean_dir + "\\sub", busy_dir + "\\sub"}) CreateDirectories(folder);
    for (const std::string& file : {read_only, locked, clean_dir + "\\sub\\ro.txt", busy_dir + "\\sub\\held.txt",
                                    busy_dir + "\\other.txt"})
        ::WriteFile(file, "x");
    // The read-only attribute is set on one top-level file and on one file inside a folder. Both
    // are expected gone afterwards, so the clean-up must remove files despite the attribute.
    SetFileAttributesA(read_only.c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((clean_dir + "\\sub\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // These handles must stay open until the Clean calls finish. Closing them earlier would let
    // both files be deleted at once, and the restart-deletion expectations below would fail.
    KernelHandle held_core = LockFile(locked), held_in_dir = LockFile(busy_dir + "\\sub\\held.txt");
    CHECK(held_core.IsOpen() && held_in_dir.IsOpen());

    // Doomed has a nested subkey, so removing the component key must remove a whole tree. Kept
    // holds two values, so deleting one value must leave the key and the other value in place.
    ScopedTestKey key(HKEY_LOCAL_MACHINE, "SOFTWARE");
    key.SetString("Doomed\\Deep", "v", "1");
    key.SetString("Kept", "gone", "1");
    key.SetString("Kept", "stays", "1");

    // A process to end: a copy of this test program would end the test, so a sleeper runs.
    const std::string sleeper = "kestrune_sleeper.exe";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The path is quoted because the folder may contain spaces. CreateProcessA may write to its
    // command buffer, so it gets &command[0] rather than a const pointer.
    std::string command = "\"" + ExeFolder() + sleeper + "\" 30000";
    CHECK(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Both handles are wrapped so they close when the test ends. The raw process.hProcess stays
    // usable for the wait and the terminate call below.
    KernelHandle process_handle(process.hProcess), thread_handle(process.hThread);

    const std::string shortcut = drive.Path() + "\\gone.lnk";
    CleanupSelection selection;
    // Each list mixes live items with names that do not exist, so the log must show both the
    // acting line and the already-gone line for that kind.
    selection.processes = FoundItems({sleeper, "not-running-kestrune.exe"});
    selection.core_files = FoundItems({read_only, locked, drive.Path() + "\\never-there.dll"});
    selection.component_items = FoundItems({"HKLM|" + key.Path() + "\\Doomed"});
    // The second item is a value under SharedDLLs that this program does not own. It is expected
    // to be skipped as protected, with a reason, rather than deleted.
    selection.registry_items = FoundItems({"HKLM|" + key.Path() + "\\Kept|gone",
                                           "HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|C:\\x.dll"});
    selection.related_dirs = FoundItems({clean_dir, busy_dir, drive.Path() + "\\NeverThere"});
    selection.shortcuts = FoundItems({shortcut});
    // Each Clean method works only from the list that FillCleanupLists filled. The order of these
    // calls fixes the order of the lines in the clean slot.
    FillCleanupLists(f.engine, selection);
    f.engine.CleanProcessRun();
    f.engine.CleanCoreFile();
    f.engine.CleanAXCLSID(RegistryView::kDefault);
    f.engine.CleanNewReg(RegistryView::kDefault);
    f.engine.CleanRelatedDir();
    f.engine.CleanShellLink();

    // The expected log follows call order. The held file and the busy folder each get the
    // restart-deletion line rather than a failure, and the shortcut line has no space after its
    // colon.
    CHECK_EQ(Slots().texts["clean"], (StringList{
                                         "结束运行中进程: " + sleeper + " (" + ExeFolder() + sleeper + ")",
                                         "已不存在, 无需清理: not-running-kestrune.exe",
                                         "清理核心文件: " + read_only,
                                         "重启后删除: " + locked,
                                         "已不存在, 无需清理: " + drive.Path() + "\\never-there.dll",
                                         "清理组件注册表: HKLM|" + key.Path() + "\\Doomed",
                                         "清理注册表: HKLM|" + key.Path() + "\\Kept|gone",
                                         "已跳过受保护项目: HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs|"
                                         "C:\\x.dll (系统注册表项中不属于本程序的值)",
                                         "清理相关目录: " + clean_dir,
                                         "重启后删除: " + busy_dir,
                                         "已不存在, 无需清理: " + drive.Path() + "\\NeverThere",
                                         "清理快捷方式:" + shortcut,
                                     }));
    // A zero timeout makes this a check that CleanProcessRun has already ended the sleeper.
    CHECK(WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0);
    CHECK(!FileExists(read_only) && FileExists(locked));
    CHECK(!key.KeyExists("Doomed") && key.KeyExists("Kept"));
    CHECK(!DirectoryExists(clean_dir));
    // The busy folder is only partly emptied: files that are not held go now, and the held file
    // keeps its folders in place.
    CHECK(FileExists(busy_dir + "\\sub\\held.txt") && !FileExists(busy_dir + "\\other.txt"));
    // Ends the sleeper in case CleanProcessRun did not, so a failed run leaves no stray process.
    TerminateProcess(process.hProcess, 0);

    // What is held open goes at the next restart: the held file, and the busy folder with what
    // is left in it. An analysis then shows them as pending, and a clean-up passes them over.
    CHECK_EQ(f.engine.Tally.scheduled, 2);
    // Scheduling the busy folder covers everything left inside it. The folder, its subfolder and
    // the held file all report pending, which gives four pending paths from two scheduled items.
    for (const std::string& path : {locked, busy_dir, busy_dir + "\\sub", busy_dir + "\\sub\\held.txt"}) {
        check::Context row(path);
        CHECK(IsPendingDeletionAtRestart(path));
    }
    // The read-only file was deleted at once, so it must not also appear as scheduled.
    CHECK(!IsPendingDeletionAtRestart(read_only));
    // An allowed finding for a pending file shows the restart-deletion tag where a reason would
    // go. A refused finding shows its refusal reason even when the file is pending.
    CHECK_EQ(FileFinding(SafetyVerdict::Allow(), locked).Shown(), "<重启后删除> " + locked);
    CHECK_EQ(FileFinding(SafetyVerdict::Refuse("系统文件"), locked).Shown(), "<系统文件> " + locked);
    // Second pass: the log is cleared and Tally reset so that the counts below cover only this
    // run.
    Slots().texts["clean"].clear();
    CleanupSelection again;
    again.core_files = {FileFinding(SafetyVerdict::Allow(), locked)};
    FillCleanupLists(f.engine, again);
    f.engine.Tally = TQX::CleanupTally();
    // An item that is already pending is reported as already scheduled and counted in scheduled,
    // not in not_removed.
    f.engine.CleanCoreFile();
    CHECK_EQ(Slots().texts["clean"], StringList{"已安排重启后删除: " + locked});
    CHECK_EQ(f.engine.Tally.scheduled, 1);
    CHECK_EQ(f.engine.Tally.not_removed, 0);
}

// Checks how FillCleanupLists turns a selection into the engine's lists. Install paths merge into
// the directory list without duplicates that differ by case or trailing separators. Component
// entries lose their value part, malformed component entries are dropped, and a second call
// replaces what the first one left.
TEST(CleanupSelectionShapesTheWorkLists) {
    EngineFixture f;
    CleanupSelection selection;
    selection.related_dirs = FoundItems({"C:\\Program Files\\Foo"});
    selection.install_paths =
        FoundItems({"c:\\program files\\FOO", "C:\\Other", "C:\\Program Files\\Foo\\", "c:\\other\\."});
    selection.component_items = FoundItems({"HKLM|SOFTWARE\\Classes\\CLSID\\{1}|foo.dll",
                                            "HKLM|SOFTWARE\\Classes\\Interface\\{2}", "HKLM", "HKLM|a|b|c"});
    selection.driver_files = FoundItems({"C:\\windows\\system32\\drivers\\foo.sys"});
    selection.shortcuts = FoundItems({"C:\\users\\x\\Desktop\\Foo.lnk"});
    CleanupSelection stale;
    stale.registry_items = FoundItems({"stale"});
    // The stale call fills NewRegList. Finding it empty after the second call shows that each
    // FillCleanupLists call starts from empty lists.
    FillCleanupLists(f.engine, stale);
    FillCleanupLists(f.engine, selection);
    const TQXWorkLists& lists = f.engine.WorkLists();
    // Two variants match the related dir when case and trailing separators are ignored:
    // "c:\program files\FOO" and "C:\Program Files\Foo\". Likewise "c:\other\." matches
    // "C:\Other". So five inputs give two entries, and the first spelling of each is kept.
    CHECK_EQ(ItemsOf(lists.DirList), (StringList{"C:\\Program Files\\Foo", "C:\\Other"}));
    CHECK_EQ(ItemsOf(lists.AXCLSIDList),
             (StringList{"HKLM|SOFTWARE\\Classes\\CLSID\\{1}", "HKLM|SOFTWARE\\Classes\\Interface\\{2}"}));
    CHECK(lists.NewRegList.empty());
    // Driver files and shortcuts pass through unchanged.
    CHECK_EQ(ItemsOf(lists.SysFileList), ItemsOf(selection.driver_files));
    CHECK_EQ(ItemsOf(lists.ShellLinkList), ItemsOf(selection.shortcuts));
}

// With a backup open, every item is copied just before it goes and the manifest records what
// became of it; without a place for the backup nothing is deleted and the log says why.
TEST(CleanupKeepsACopyOfEveryItemBeforeItGoes) {
    EngineFixture f;
    f.ConnectAllSlots();
    ScratchFolder drive("C:\\", "KestruneEngineBackup");
    const std::string core = drive.Path() + "\\core.dll", dir = drive.Path() + "\\Data";
    CreateDirectories(dir);
    ::WriteFile(core, "core bytes");
    ::WriteFile(dir + "\\settings.ini", "[x]");
    ScopedTestKey key(HKEY_CURRENT_USER, "Software");
    key.SetString("Doomed", "v", "1");
    CleanupSelection selection;
    selection.core_files = FoundItems({core});
    selection.registry_items = FoundItems({"HKCU|" + key.Path() + "\\Doomed"});
    selection.related_dirs = FoundItems({dir});

    // BackupRoot is set before BeginBackup. The backup opened there receives a copy of each item
    // just before its Clean step removes it.
    f.engine.BackupRoot = drive.Path() + "\\Backups";
    FillCleanupLists(f.engine, selection);
    f.engine.BeginBackup(-1, "SW");
    f.engine.CleanCoreFile();
    f.engine.CleanNewReg(RegistryView::kDefault);
    f.engine.CleanRelatedDir();
    f.engine.EndBackup();
    // LastBackupFolder ends with a separator, because the names below are appended to it directly.
    const std::string backup = f.engine.LastBackupFolder();
    CHECK(!backup.empty() && !FileExists(core) && !DirectoryExists(dir) && !key.KeyExists("Doomed"));
    // Items are numbered in cleaning order across all Clean calls of one backup: the core file is
    // 0001, the key 0002 and the folder 0003, each with a suffix for its kind.
    CHECK_EQ(ReadWholeFileText(backup + "0001.file"), "core bytes");
    CHECK_EQ(ReadWholeFileText(backup + "0003.folder\\settings.ini"), "[x]");
    // Each item's line before it went, its outcome after.
    CHECK_EQ(ReadWholeFileText(backup + "manifest.txt"),
             "file\tdefault\t0001.file\tbacked up\t" + core + "\r\n" + "outcome\t0001.file\t清理核心文件: " + core +
                 "\r\n" + "key\tdefault\t0002.reg\tbacked up\tHKEY_CURRENT_USER\\" + key.Path() + "\\Doomed\r\n" +
                 "outcome\t0002.reg\t清理注册表: HKCU|" + key.Path() + "\\Doomed\r\n" +
                 "folder\tdefault\t0003.folder\tbacked up\t" + dir + "\r\n" + "outcome\t0003.folder\t清理相关目录: " +
                 dir + "\r\n");

    // A clean-up never takes Kestrune's own backups, whatever a record names.
    Slots().texts["clean"].clear();
    // The backup folder itself is named for removal. The clean-up must refuse it as protected and
    // leave it in place.
    CleanupSelection backups;
    backups.related_dirs = FoundItems({backup});
    FillCleanupLists(f.engine, backups);
    f.engine.CleanRelatedDir();
    CHECK_EQ(Slots().texts["clean"], StringList{"已跳过受保护项目: " + backup + " (Kestrune 的备份)"});
    CHECK(DirectoryExists(backup));

    // The backup's place is taken by a file: nothing can be copied, so nothing is deleted.
    ::WriteFile(core, "core bytes");
    ::WriteFile(drive.Path() + "\\NoRoom", "a file");
    // A plain file sits where the backup root should be, so the backup folder cannot be created.
    f.engine.BackupRoot = drive.Path() + "\\NoRoom";
    Slots().texts["clean"].clear();
    FillCleanupLists(f.engine, selection);
    f.engine.BeginBackup(-1, "SW");
    f.engine.CleanCoreFile();
    f.engine.EndBackup();
    const StringList& lines = Slots().texts["clean"];
    // Two lines are expected: one refusing the whole run, then one for the core file. Using rfind
    // at position 0 checks only how each line starts, which leaves the system error detail free.
    CHECK_EQ(lines.size(), size_t(2));
    if (lines.size() == 2) {
        CHECK(lines[0].rfind("无法创建备份目录, 本次不删除任何文件或注册表项: cannot create the backup folder", 0) == 0);
        CHECK(lines[1].rfind("未能备份, 未清理: " + core + " (cannot create the backup folder", 0) == 0);
    }
    // The core file was written back above, so finding it here shows that the failed backup
    // stopped the deletion.
    CHECK(FileExists(core));

    // The backup can no longer be written half-way (its drive gone, its folder taken): every item
    // stays and its line says why.
    f.engine.BackupRoot = drive.Path() + "\\Backups";
    Slots().texts["clean"].clear();
    f.engine.BeginBackup(-1, "SW");
    // The trailing separator is stripped so that the same path can be created as a plain file.
    const std::string lost = WithoutTrailingSeparators(f.engine.LastBackupFolder());
    CHECK(DeleteFolderTree(lost));
    ::WriteFile(lost, "not a folder");
    f.engine.CleanCoreFile();
    f.engine.EndBackup();
    const StringList& lost_lines = Slots().texts["clean"];
    // Only CleanCoreFile runs, so the single core file gives the single expected line.
    CHECK_EQ(lost_lines.size(), size_t(1));
    if (lost_lines.size() == 1)
        CHECK(lost_lines[0].rfind("未能备份, 未清理: " + core + " (cannot copy " + core + " into the backup", 0) == 0);
    CHECK(FileExists(core));
}

// A record naming another user's hive is fitted to the local one by the clean-up: the backup must
// copy the key that goes and name where it was, so that a restore puts key and value back there.
TEST(ARetargetedUserKeyIsBackedUpWhereItWasAndComesBack) {
    // The test needs the current user's hive name under HKEY_USERS. Without one it records a
    // failure and stops before touching any key.
    const std::string hive = CurrentUserHive();
    CHECK(!hive.empty());
    if (hive.empty()) return;
    EngineFixture f;
    f.ConnectAllSlots();
    ScratchFolder drive("C:\\", "KestruneEngineRetarget");
    const std::string key = "Software\\KestruneRetargetVendor\\Program", local = hive + "\\" + key;
    // The record names a different SID. The clean-up is expected to fit it onto the local hive,
    // which is why the values are planted under local and not under named.
    const std::string named = "S-1-5-21-11-22-33-1001\\" + key;
    SetStringValue(HKEY_USERS, local, "Setting", "kept");
    SetStringValue(HKEY_USERS, local, "Other", "also kept");
    CleanupSelection selection;
    // One record names a single value and the other names the whole key, so both a value backup
    // and a key backup are made.
    selection.registry_items = FoundItems({"HKU|" + named + "|Setting", "HKU|" + named});

    f.engine.BackupRoot = drive.Path() + "\\Backups";
    FillCleanupLists(f.engine, selection);
    f.engine.BeginBackup(-1, "SW");
    f.engine.CleanNewReg(RegistryView::kDefault);
    f.engine.EndBackup();
    // Removing the key also took the Other value. The manifest lines must name the local
    // HKEY_USERS path, not the SID from the record.
    CHECK(!KeyExists(HKEY_USERS, local));
    const std::string backup = f.engine.LastBackupFolder();
    const std::string manifest = ReadWholeFileText(backup + "manifest.txt");
    CHECK(manifest.find("\tHKEY_USERS\\" + local + "|Setting\r\n") != std::string::npos);
    CHECK(manifest.find("\tHKEY_USERS\\" + local + "\r\n") != std::string::npos);

    StringList report;
    // Two restored items, one for each manifest entry. Each report line from the restore reaches
    // the callback.
    const RestoreCounts counts = RestoreBackup(backup, false, [&](const std::string& line) { report.push_back(line); });
    CHECK_EQ(counts.restored, 2);
    CHECK_EQ(counts.not_restored, 0);
    // Both values must return at the local path; Other can only come back from the key copy.
    CHECK(ValueExists(HKEY_USERS, local, "Setting") && ValueExists(HKEY_USERS, local, "Other"));
    // RegDeleteKeyA removes only keys without subkeys, so the program key goes first and its
    // vendor parent after it.
    RegDeleteKeyA(HKEY_USERS, local.c_str());
    RegDeleteKeyA(HKEY_USERS, (hive + "\\Software\\KestruneRetargetVendor").c_str());
}

// A backup can keep no link (Wine makes none, and a copy through it would copy what it leads to):
// a folder that is a link or holds one gets no copy, so it stays whole, and so does the link's
// target.
TEST(CleanupKeepsLinksItCannotCopy) {
    EngineFixture f;
    f.ConnectAllSlots();
    ScratchFolder drive("C:\\", "KestruneEngineLinks");
    drive.MakeFolders({"App\\bin", "Elsewhere"});
    drive.MakeFiles({"App\\bin\\tool.exe", "Elsewhere\\keep.txt"});
    // Creating the directory link can fail. The test then records a failure and stops instead of
    // checking a layout it does not have.
    const bool linked = drive.MakeDirectoryLink("App\\shared", drive / "Elsewhere");
    CHECK(linked);
    if (!linked) return;
    CleanupSelection selection;
    // The link is listed before the folder that contains it, so each is refused separately: the
    // link directly, and App because it holds the link.
    selection.related_dirs = FoundItems({drive / "App\\shared", drive / "App"});
    f.engine.BackupRoot = drive.Path() + "\\Backups";
    FillCleanupLists(f.engine, selection);
    f.engine.BeginBackup(-1, "SW");
    f.engine.CleanRelatedDir();
    f.engine.EndBackup();
    // Both lines carry the same reason, which names the link path, because the link is what cannot
    // be copied.
    const std::string reason = "the backup cannot keep a link (junction or symbolic link): " + drive / "App\\shared";
    CHECK_EQ(Slots().texts["clean"], (StringList{"未能备份, 未清理: " + drive / "App\\shared" + " (" + reason + ")",
                                                 "未能备份, 未清理: " + drive / "App" + " (" + reason + ")"}));
    // keep.txt is read through the link, which shows the link still resolves and its target was
    // not emptied.
    for (const char* kept : {"App\\bin\\tool.exe", "App\\shared\\keep.txt", "Elsewhere\\keep.txt"}) {
        CONTEXT(kept);
        CHECK(FileExists(drive / kept));
    }
    // The manifest stays empty: a refused item writes neither a record nor an outcome line.
    CHECK_EQ(ReadWholeFileText(f.engine.LastBackupFolder() + "manifest.txt"), "");
}
