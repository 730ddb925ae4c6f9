// The tables of what no clean-up may take: keys in every root and spelling, ancestors of protected
// keys, the keys of one program below protected containers, and names in odd cases and with folders.
#include <string>
#include <vector>

#include "check.h"
#include "protected_names.h"

// Each row names a root spelling, a path, and whether clean-up must refuse the key. The rows pin
// down how spellings are normalized and where the line falls between a Windows container and a
// program's own key.
TEST(RegistryKeysThatAreProtectedAndKeysThatMayGo) {
    const struct {
        // Root and path go in as callers write them, with stray spaces, mixed case and doubled or
        // trailing backslashes. The row with " hklm " and spaces and doubled backslashes around
        // Software must get the same answer as HKLM\SOFTWARE.
        std::string root, path;
        // True means the key must be refused. A root that cannot be resolved, such as HKXX, is
        // refused too, so an unknown root never lets a deletion through.
        bool is_protected;
    } cases[] = {
        // Roots, and the spellings callers write.
        {"HKLM", "", true},
        {"HKCR", "\\\\", true},
        {"HKU", " ", true},
        {"HKCU", "", true},
        {"HKLM", "SOFTWARE", true},
        {" hklm ", " \\Software\\\\", true},
        {"HKEY_LOCAL_MACHINE", "software\\ microsoft \\windows", true},
        {"HKXX", "SOFTWARE\\Acme", true},  // a root nobody can tell
        {"HKLM", "SOFTWARE\\Quillmoss", false},
        {"hklm", "\\software\\\\quillmoss\\", false},
        {"HKLM", "SOFTWARE\\Acme\\Sub", false},

        // The machine's hives: whole, but for one service's or one keyboard layout's own keys.
        {"HKLM", "SYSTEM", true},
        {"HKLM", "SYSTEM\\CurrentControlSet", true},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Session Manager", true},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Services", true},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Services\\qmfilter", false},
        {"HKLM", "SYSTEM\\ControlSet001\\Services\\qmfilter\\Instances", false},
        {"HKLM", "SYSTEM\\ControlSet01\\Services\\qmfilter", true},  // no control set of that name
        {"HKLM", "SYSTEM\\Select", true},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Keyboard Layouts", true},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Keyboard Layouts\\E0220804", false},
        {"HKLM", "SAM\\SAM\\Domains", true},
        {"HKLM", "SECURITY", true},
        {"HKLM", "HARDWARE\\DEVICEMAP", true},
        {"HKLM", "BCD00000000\\Objects", true},

        // Containers of Windows and their ancestors; a program's key below them may go.
        {"HKLM", "SOFTWARE\\Microsoft", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmoss", false},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{0A1B2C3D}", false},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\A3CC", false},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\\Below", true},  // kept as it always was
        {"HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\qm.exe", false},
        {"HKLM", "SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Internet Explorer\\Low Rights\\ElevationPolicy\\{0A1B2C3D}", false},
        {"HKLM", "SOFTWARE\\Microsoft\\Active Setup\\Installed Components", true},
        {"HKLM", "SOFTWARE\\Policies", true},
        {"HKLM", "SOFTWARE\\Clients\\Mail\\YuzhouMail", false},
        {"HKLM", "SOFTWARE\\Wow6432Node", true},
        {"HKLM", "SOFTWARE\\Wow6432Node\\Classes", true},
        {"HKLM", "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", true},
        {"HKLM", "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmoss", false},
        {"HKLM", "SOFTWARE\\Wow6432Node\\Quillmoss", false},

        // Each user's hive: HKCU and every hive under HKU alike.
        {"HKCU", "Software", true},
        {"HKCU", "Environment", true},
        {"HKCU", "Control Panel\\Desktop", true},
        {"HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
        {"HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Foo", false},
        {"HKCU", "Software\\Microsoft\\Installer\\Products\\A3CC659A981642D4AB4E75099FC5E16C", false},
        {"HKCU", "Software\\Quillmoss", false},
        {"HKU", "S-1-5-21-1-2-3-1000", true},
        {"HKU", ".DEFAULT\\Software", true},
        {"HKU", "S-1-5-18\\Keyboard Layout\\Preload", true},
        {"HKU", "S-1-5-21-1-2-3-1000\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", true},
        {"HKU", "S-1-5-21-1-2-3-1000\\Software\\Quillmoss\\Recent", false},
        {"HKU", "S-1-5-21-1-2-3-1000\\AppEvents\\Schemes\\Apps\\Quillmoss", false},

        // Class roots: HKCR, every software root's Classes, and each user's class hive.
        {"HKCR", "CLSID", true},
        {"HKCR", "CLSID\\{A956CC3A-6189-4D24-BAE4-5790F95C1EC6}", false},
        {"HKCR", "Interface\\{A956CC3A-6189-4D24-BAE4-5790F95C1EC6}", false},
        {"HKCR", "Wow6432Node\\CLSID", true},
        {"HKCR", "MIME\\Database", true},
        {"HKCR", "*\\shellex\\ContextMenuHandlers", true},
        {"HKCR", "*\\shellex\\ContextMenuHandlers\\MolanZip", false},
        {"HKCR", "Folder\\shellex\\ColumnHandlers", true},
        {"HKCR", "Directory\\Background\\shellex\\ContextMenuHandlers", true},
        {"HKCR", "exefile\\shell\\open\\command", true},
        {"HKCR", "Directory\\shell\\Quillmoss", false},
        {"HKCR", ".exe", true},
        {"HKCR", ".qmimg", false},
        {"HKCR", "Quillmoss.Shell.1", false},
        {"HKLM", "SOFTWARE\\Classes\\CLSID", true},
        {"HKLM", "SOFTWARE\\Classes\\CLSID\\{A956CC3A-6189-4D24-BAE4-5790F95C1EC6}", false},
        {"HKLM", "SOFTWARE\\Classes\\.qmimg", false},
        {"HKLM", "SOFTWARE\\Wow6432Node\\Classes\\TypeLib", true},
        {"HKCU", "Software\\Classes\\lnkfile", true},
        {"HKU", "S-1-5-21-1-2-3-1000\\Software\\Classes\\AppID", true},
        {"HKU", "S-1-5-21-1-2-3-1000_Classes", true},
        {"HKU", "S-1-5-21-1-2-3-1000_Classes\\http\\shell\\open\\command", true},
        {"HKU", "S-1-5-21-1-2-3-1000_Classes\\CLSID\\{A956CC3A-6189-4D24-BAE4-5790F95C1EC6}", false},
    };
    // Both functions are checked against the same rows, so the yes/no answer and the reason text
    // cannot disagree: a reason is non-empty exactly when the key is protected.
    for (const auto& c : cases) {
        // The root and path joined with | identify the failing row in the report.
        CONTEXT(c.root + "|" + c.path);
        CHECK_EQ(IsProtectedRegistryKey(c.root, c.path), c.is_protected);
        CHECK_EQ(ProtectedRegistryKeyReason(c.root, c.path).empty(), !c.is_protected);
    }
    // A path of only a backslash still counts as the root itself and gets the root's own reason
    // string, compared byte for byte.
    CHECK_EQ(ProtectedRegistryKeyReason("HKLM", "\\"), std::string("注册表根键"));
    // An ancestor of protected containers gets the system-key reason, a different text from the
    // root's.
    CHECK_EQ(ProtectedRegistryKeyReason("HKLM", "SOFTWARE\\Microsoft\\Windows"), std::string("系统注册表项"));
}

// Values follow two rules. Names that Windows reads stay, whatever program names them. In a
// protected key, only values matching one of the program's own names may go.
TEST(RegistryValuesWindowsNeedsAndOtherProgramsValuesAreProtected) {
    // The names the program is known by, matched against value names in protected keys. The rows
    // expect partial matches such as quillmoss updater to count, regardless of case.
    const std::vector<std::string> own = {"Quillmoss 图片助手 2.3", "云笺输入法", "Quillmoss"};
    // The per-user Run key, used with several value names below.
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const struct {
        // value is the value's name; an empty name means the key's default value, as the Run row
        // shows.
        std::string root, path, value;
        // True means the value must stay.
        bool is_protected;
    } cases[] = {
        // What Windows reads, whichever program names it.
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "Path", true},
        {"HKLM", "SYSTEM\\ControlSet002\\Control\\Session Manager\\Environment", "pathext", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Userinit", true},
        {"HKLM", "SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Shell", true},
        {"HKCU", "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", "Quillmoss", true},
        {"HKCU", "Environment", "TEMP", true},
        {"HKU", "S-1-5-21-11-22-33-1001\\Environment", "Path", true},
        {"HKU", "S-1-5-21-11-22-33-1001\\Volatile Environment", "Quillmoss", true},
        {"HKCU", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", "Quillmoss", true},
        {"HKLM", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", true},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations", true},
        // A protected key's values: the program's own by name go, others stay.
        {"HKCU", run, "Quillmoss", false},
        {"HKCU", run, "quillmoss updater", false},
        {"HKCU", run, "云笺输入法云同步", false},
        {"HKCU", run, "SecurityHealth", true},
        {"HKCU", run, "2.3", true},  // too short to be taken as a part of the program's name
        {"HKCU", run, "", true},     // the key's default value
        {"HKCU", "Environment", "QUILLMOSS_HOME", false},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "QuillmossPath", false},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Print", "Quillmoss", false},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Control\\Print", "Spooler", true},
        // A value of a key that is not protected may always go.
        {"HKCU", "Software\\Quillmoss", "", false},
        {"HKCU", "Software\\Acme", "Path", false},
        {"HKLM", "SYSTEM\\CurrentControlSet\\Services\\qmfilter", "ImagePath", false},
        {"HKXX", "Software\\Acme", "Path", true},
    };
    for (const auto& c : cases) {
        // Root, path and value name joined with | identify the failing row.
        CONTEXT(c.root + "|" + c.path + "|" + c.value);
        // Only whether a reason comes back is checked here; its text is checked below for a few
        // cases.
        CHECK_EQ(ProtectedRegistryValueReason(c.root, c.path, c.value, own).empty(), !c.is_protected);
    }
    // A Run entry named after the program's key, and the program's names that are too short to tell.
    const std::vector<std::string> chengming = ProgramOwnNames("SW-CHENGMING", {" 澄明 "}, {"ChengmingOptimizer", "QM"});
    // Expected order: the trimmed display name, then the other names, then the part of
    // SW-CHENGMING after the dash, which gives CHENGMING. QM is dropped as too short to tell.
    CHECK_EQ(chengming, (std::vector<std::string>{"澄明", "ChengmingOptimizer", "CHENGMING"}));
    // ChengmingTray matches CHENGMING regardless of case, so this Run entry counts as the
    // program's and may go.
    CHECK(ProtectedRegistryValueReason("HKCU", run, "ChengmingTray", chengming).empty());
    // QMTray stays protected because QM was dropped from the names on the line above.
    CHECK(!ProtectedRegistryValueReason("HKCU", run, "QMTray", chengming).empty());
    // Without the program's names only what Windows reads stays.
    CHECK(WindowsRegistryValueReason("HKCU", run, "SecurityHealth").empty());
    // Temp gets the environment-variable reason although the table spelled it TEMP, so value names
    // compare without case.
    CHECK_EQ(WindowsRegistryValueReason("HKCU", "Environment", "Temp"), std::string("系统环境变量"));
    // With an empty name list, every value of a protected key that Windows does not read is
    // refused, with the reason for values that are not the program's own.
    CHECK_EQ(ProtectedRegistryValueReason("HKCU", run, "SecurityHealth", {}),
             std::string("系统注册表项中不属于本程序的值"));
}

// Each checker takes one string and says whether it is listed. The rows mix full paths, forward
// slashes, padding and case to show that only the final name counts, compared without case.
TEST(NamesOfWindowsAndOfTheUninstallerInAnyCase) {
    using Rule = bool (*)(const std::string&);
    const struct {
        // rule_name only labels the failing row; rule is the checker under test.
        const char* rule_name;
        // All checkers share one signature, so the rows can be walked in a single loop.
        Rule rule;
        // Names are passed as ANSI bytes. The two rows with 0xB0 rely on a double-byte code page,
        // where a backslash byte after a lead byte is part of the character.
        std::string name;
        // Listed names are refused. Near misses such as svchost.exe.bak, svchost without its
        // extension, an empty name, or a path ending in a backslash are not listed.
        bool listed;
    } cases[] = {
        {"process", IsSystemProcessName, "svchost.exe", true},
        {"process", IsSystemProcessName, " EXPLORER.EXE\t", true},
        {"process", IsSystemProcessName, "C:\\Windows\\System32\\LSASS.exe", true},
        {"process", IsSystemProcessName, "c:/windows/system32/csrss.EXE", true},
        {"process", IsSystemProcessName, "System", true},
        {"process", IsSystemProcessName, "kestrune.EXE", true},
        {"process", IsSystemProcessName, "QXCLI.exe", true},
        {"process", IsSystemProcessName, "quillmoss.exe", false},
        {"process", IsSystemProcessName, "svchost.exe.bak", false},
        {"process", IsSystemProcessName, "svchost", false},
        {"process", IsSystemProcessName, "", false},
        {"process", IsSystemProcessName, "C:\\Windows\\", false},
        {"process", IsSystemProcessName, "C:\\\xB0\\\\explorer.exe", true},  // a folder whose name ends in 0x5C
        {"process", IsSystemProcessName, "\xB0\\explorer.exe", false},  // one character, not a folder

        {"file", IsWellKnownSystemFileName, "WIN.INI", true},
        {"file", IsWellKnownSystemFileName, "C:\\boot.ini", true},
        {"file", IsWellKnownSystemFileName, "C:\\NTLDR", true},
        {"file", IsWellKnownSystemFileName, "c:\\pagefile.SYS", true},
        {"file", IsWellKnownSystemFileName, "D:\\Photos\\Desktop.ini", true},
        {"file", IsWellKnownSystemFileName, "C:\\Program Files\\Quillmoss\\qmcore.dat", false},
        {"file", IsWellKnownSystemFileName, "win.ini.old", false},

        {"module", IsSystemModuleName, "SHELL32.DLL", true},
        {"module", IsSystemModuleName, "C:\\WINDOWS\\system32\\Ole32.dll", true},
        {"module", IsSystemModuleName, "mshtml.dll", true},
        {"module", IsSystemModuleName, "qmshell.dll", false},
        {"module", IsSystemModuleName, "shell32.dll.mui", false},

        {"folder", IsProtectedFolderName, "program files", true},
        {"folder", IsProtectedFolderName, "PROGRAM FILES (X86)", true},
        {"folder", IsProtectedFolderName, " System32 ", true},
        {"folder", IsProtectedFolderName, "appdata", true},
        {"folder", IsProtectedFolderName, "C:\\Users\\Tom\\Desktop\\", true},
        {"folder", IsProtectedFolderName, "$recycle.bin", true},
        {"folder", IsProtectedFolderName, "桌面", true},
        {"folder", IsProtectedFolderName, "「开始」菜单", true},
        {"folder", IsProtectedFolderName, "Quillmoss", false},
        {"folder", IsProtectedFolderName, "Microsoft Office", false},
        {"folder", IsProtectedFolderName, "蔓藤搜索助手", false},
        {"folder", IsProtectedFolderName, "", false},
    };
    for (const auto& c : cases) {
        // The name is quoted so that padding and empty names stay visible in a failure report.
        CONTEXT(std::string(c.rule_name) + " " + check::Quote(c.name));
        CHECK_EQ(c.rule(c.name), c.listed);
    }
}
