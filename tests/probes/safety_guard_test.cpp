// The safety guard and the clean-up's removal steps against the real prefix: sloppy install
// folders, Windows' own files, keys and processes, links, another program's folders and files
// that stay after their deletion. The machine is checked afterwards, not the wording.
#include <windows.h>

#include <cstdio>

#include "check.h"
#include "file_system.h"
#include "registry_fixture.h"
#include "removal.h"
#include "restart_deletion.h"
#include "safety_guard.h"
#include "scratch_folder.h"
#include "system_folders.h"
#include "uninstall_registration.h"
#include "win32/handles.h"

namespace {

// The 8.3 form the system gives (Wine's differ from Windows' PROGRA~1).
std::string ShortForm(const std::string& path) {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : path;
}

bool KeyExists(HKEY root, const std::string& path) {
    RegistryKey key;
    return key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

SafetyGuard FreshGuard(const StringList& identification = {}) {
    SafetyGuard guard;
    guard.Refresh(identification);
    return guard;
}

}  // namespace

TEST(SloppyInstallFoldersAreRefusedInEverySpelling) {
    const std::string windows = WindowsFolder();
    const std::string drive = windows.substr(0, 3);
    const std::string profile = ProfileFolder();
    const SafetyGuard guard = FreshGuard();
    StringList refused = {
        drive, drive.substr(0, 2), drive + ".", drive + "\\", drive + "/", drive + "Program Files\\..",
        drive + "users", drive + "USERS\\", windows, windows + "\\.", windows + "\\System32\\..\\",
        SystemFolder(), SystemFolder() + "\\drivers", drive + "Program Files", ShortForm(drive + "Program Files"),
        drive + "Program Files\\Common Files", drive + "ProgramData", profile, profile + "\\Desktop",
        profile + "\\AppData\\Roaming", drive + "users\\Public", "Z:\\", "Z:\\tmp", "", "   ",
    };
    // A 32-bit process on 64-bit Windows reaches the 64-bit system folder, and the ones in it, as
    // Sysnative too; that spelling is as protected as System32.
    if (NativeSystemFolder() != SystemFolder())
        for (const char* folder : {"", "\\drivers", "\\spool", "\\wbem"}) refused.push_back(NativeSystemFolder() + folder);
    for (const std::string& folder : refused) {
        CONTEXT(folder);
        CHECK(!guard.CheckFolder(folder).allowed);
        CHECK(RemoveFolder(guard, folder).result == RemovalResult::kRefused);
    }
    // Nothing of them went.
    for (const std::string& kept : {windows + "\\win.ini", SystemFolder() + "\\kernel32.dll"}) {
        CONTEXT(kept);
        CHECK(FileExists(kept));
    }
    for (const std::string& kept : {drive + "users", drive + "Program Files", profile + "\\Desktop"}) {
        CONTEXT(kept);
        CHECK(DirectoryExists(kept));
    }
}

TEST(AProgramsOwnFolderInsideAProtectedOneMayGo) {
    ScratchFolder scratch("C:\\Program Files", "KestruneGuardTest");
    scratch.MakeFolders({"Sub"});
    scratch.MakeFiles({"Sub\\a.dat"});
    const SafetyGuard guard = FreshGuard();
    CHECK(guard.CheckFolder(scratch / "Sub").allowed);
    CHECK(RemoveFolder(guard, scratch.Path()).Removed());
    CHECK(!DirectoryExists(scratch.Path()));
}

TEST(WindowsOwnFilesStayWhileAProgramsFileDroppedThereGoes) {
    const SafetyGuard guard = FreshGuard();
    const std::string windows = WindowsFolder();
    for (const std::string& file :
         {SystemFolder() + "\\kernel32.dll", SystemFolder() + "\\ole32.dll", windows + "\\win.ini",
          windows + "\\system.ini", windows + "\\explorer.exe", SystemFolder() + "\\KERNEL32.DLL"}) {
        CONTEXT(file);
        if (!FileExists(file)) continue;
        CHECK(RemoveFile(guard, file).result == RemovalResult::kRefused);
        CHECK(FileExists(file));
    }
    // A program's own file dropped into the system folder, named as the machine names it (a 32-bit
    // test on 64-bit Windows writes it through Sysnative).
    const std::string own = WindowsFolder() + "\\System32\\kestrune_guard_test.dll";
    const std::string own_file = NativeSystemFolder() + "\\kestrune_guard_test.dll";
    {
        KernelHandle file(CreateFileA(own_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        CHECK(file.IsOpen());
    }
    CHECK(RemoveFile(guard, own).Removed());
    CHECK(!FileExists(own_file));
}

TEST(KeysWindowsNeedsStayWhileTheProgramsOwnGo) {
    const SafetyGuard guard = FreshGuard();
    const StringList refused = {
        "HKCR|CLSID", "HKCU|Software", "HKLM|SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
        "HKLM|SYSTEM\\CurrentControlSet", "HKLM|SOFTWARE", "HKLM|SOFTWARE\\Classes\\CLSID",
        "HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
    };
    for (const std::string& item : refused) {
        CONTEXT(item);
        CHECK(RemoveRegistryItem(guard, item, RegistryView::kDefault).result == RemovalResult::kRefused);
    }
    CHECK(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services"));
    CHECK(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));

    ScopedTestKey test_key(HKEY_LOCAL_MACHINE, "SOFTWARE");
    CHECK_EQ(test_key.SetString("Run", "Program", "x"), ERROR_SUCCESS);
    CHECK(RemoveRegistryItem(guard, "HKLM|" + test_key.Path(), RegistryView::kDefault).Removed());
    CHECK(!KeyExists(HKEY_LOCAL_MACHINE, test_key.Path()));
}

TEST(TheSystemsProcessesAreNeverEnded) {
    const SafetyGuard guard = FreshGuard();
    CHECK(!EndProcesses(guard, "services.exe").empty());
    for (const char* name : {"explorer.exe", "services.exe", "EXPLORER.EXE", "winlogon.exe", "svchost.exe"}) {
        CONTEXT(name);
        for (const ProcessEnding& ending : EndProcesses(guard, name))
            CHECK(ending.outcome.result == RemovalResult::kRefused);
    }
    // The test program itself stands for Kestrune: the uninstaller never ends itself.
    char own[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    const std::vector<ProcessEnding> own_endings = EndProcesses(guard, FileNameOf(own));
    CHECK_EQ(own_endings.size(), 1u);
    for (const ProcessEnding& ending : own_endings) CHECK(ending.outcome.result == RemovalResult::kRefused);
}

TEST(LinksAreRemovedAsLinksAtTheTopAndBelow) {
    ScratchFolder scratch("C:\\", "KestruneGuardLinks");
    scratch.MakeFolders({"Target", "Program"});
    scratch.MakeFiles({"Target\\keep.dat", "Program\\own.dat"});
    if (!scratch.MakeDirectoryLink("Program\\Link", scratch / "Target") ||
        !scratch.MakeDirectoryLink("TopLink", scratch / "Target")) {
        std::printf("note: no directory link can be made here; the link cases are not run\n");
        return;
    }
    const SafetyGuard guard = FreshGuard();
    // Windows removes a link as a folder; Wine cannot remove the Unix link it stands for. Either
    // way the outcome is the truth and what the link leads to stays.
    CHECK_EQ(RemoveFolder(guard, scratch / "TopLink").Removed(), !DirectoryExists(scratch / "TopLink"));
    CHECK_EQ(RemoveFolder(guard, scratch / "Program").Removed(), !DirectoryExists(scratch / "Program"));
    CHECK(!FileExists(scratch / "Program\\own.dat"));
    CHECK(FileExists(scratch / "Target\\keep.dat"));
}

TEST(AnotherProgramsFoldersAreLeftUnlessTheyAreThisProgramsOwn) {
    ScratchFolder located("C:\\Program Files", "KestruneOtherA");
    ScratchFolder uninstaller("C:\\Program Files", "KestruneOtherB");
    located.MakeFolders({"Sub"});
    located.MakeFiles({"Sub\\player.exe"});
    uninstaller.MakeFiles({"uninst.exe"});
    UninstallRegistration by_location("KestruneOtherA", "Other Player");
    by_location.Set("InstallLocation", located.Path() + "\\");
    UninstallRegistration by_uninstaller("KestruneOtherB", "Other Tools");
    by_uninstaller.Set("UninstallString", "\"" + uninstaller.Path() + "\\uninst.exe\" /S");

    const SafetyGuard guard = FreshGuard({"SWK|My Program"});
    const SafetyVerdict verdict = guard.CheckFolder(located.Path());
    CHECK(!verdict.allowed);
    CHECK_EQ(verdict.reason, std::string("属于其他已安装程序: Other Player"));
    CHECK(!guard.CheckFolder(located / "Sub").allowed);
    CHECK(!guard.CheckFile(located / "Sub\\player.exe").allowed);
    CHECK(!guard.CheckFolder(uninstaller.Path()).allowed);
    CHECK(RemoveFolder(guard, located.Path()).result == RemovalResult::kRefused);
    CHECK(FileExists(located / "Sub\\player.exe"));

    // The program's own registration: its identification names it.
    const SafetyGuard own = FreshGuard({"SWK|Other Player 2.0"});
    CHECK(own.CheckFolder(located.Path()).allowed);
    CHECK(!own.CheckFolder(uninstaller.Path()).allowed);
}

TEST(AFileThatStaysAfterItsDeletionIsAFailureOrWaitsForTheRestart) {
    ScratchFolder scratch("C:\\", "KestruneGuardPending");
    scratch.MakeFiles({"pending.dat", "locked.dat"});
    const SafetyGuard guard = FreshGuard();
    {
        // Deleted while another handle is open: the file stays, delete-pending, until it closes.
        KernelHandle open(CreateFileA((scratch / "pending.dat").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr));
        CHECK(open.IsOpen());
        const RemovalOutcome outcome = RemoveFile(guard, scratch / "pending.dat");
        CHECK(outcome.Removed() == !FileExists(scratch / "pending.dat"));
    }
    const std::string locked = scratch / "locked.dat";
    CHECK(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    {
        KernelHandle open(CreateFileA(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        CHECK(open.IsOpen());
        // Held open without delete sharing: it waits for the restart, with its attributes but
        // read-only, which would stop the deletion at start-up.
        CHECK(RemoveFile(guard, locked).result == RemovalResult::kScheduled);
        CHECK(FileExists(locked));
        CHECK(IsPendingDeletionAtRestart(locked));
        CHECK_EQ(GetFileAttributesA(locked.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                 static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    }
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}
