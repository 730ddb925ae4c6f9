// Any installed program removed through the window, as a user does it: two fictional programs
// registered with uninstallers of their own (the uninstaller fixture copied into each program's
// folder), their leftovers, and a third program whose folder holds the second one's. Chosen
// under "本机已安装程序", ticked together and uninstalled quietly: the first uninstaller
// finishes, the second fails and the user forces the scan; the report lists each program's
// leftovers with kind, confidence and reason, high confidence ticked and the refused folder not
// tickable; the clean-up removes what is ticked, names each program in its log, keeps the rest,
// and its undo brings everything back. Declining the scan after a failed uninstaller leaves its
// program alone.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "control_ids.h"
#include "fixtures.h"
#include "kestrune_window.h"
#include "known_folders.h"
#include "machine_state.h"
#include "package_writer.h"
#include "planted_program.h"
#include "shared_location_keys.h"
#include "text_rules.h"
#include "waiting.h"

namespace {

using Names = std::vector<std::string>;

constexpr int kTypeCombo = ID_RCB_QX_SelSoftwareType;
constexpr int kInstalledType = 3;  // the type combo's last entry
constexpr int kList = ID_RLV_QX_SelInstalledList;
constexpr int kBatchList = ID_RLV_QX_Batch_Programs;
constexpr int kReport = ID_RLV_QX_Leftovers;
constexpr char kFernwick[] = "Fernwick 记事本 3.1";
constexpr char kTallowmere[] = "Tallowmere 相册 2.0";
constexpr char kQuillhaven[] = "Quillhaven Suite";
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kFixture[] = "kestrune_uninstaller_fixture.exe";

std::string Pid() { return std::to_string(GetCurrentProcessId()); }

// The installed list's columns.
enum { kName, kPublisher, kVersion, kFolder, kSize, kDate, kFamily, kCatalogue };
// The leftover report's columns.
enum { kKind, kConfidence, kReason, kItem };

struct Layout {
    std::string program_files = EnvironmentVariable("ProgramFiles");
    std::string program_data = EnvironmentVariable("ProgramData");
    std::string fernwick = program_files + "\\Fernwick Notes";
    std::string fernwick_lock = fernwick + "\\fernwick.lock";
    std::string suite = program_files + "\\Quillhaven Suite";
    std::string tallowmere = suite + "\\Tallowmere Album";  // installed inside the suite's folder
    std::string fernwick_key = kUninstall + "KestruneFernwick-" + Pid();
    std::string tallowmere_key = kUninstall + "KestruneTallowmere-" + Pid();
    std::string suite_key = kUninstall + "KestruneQuillhaven-" + Pid();
};

void Register(PlantedProgram& machine, const std::string& key, const std::vector<std::pair<const char*, std::string>>& values) {
    for (const auto& value : values) machine.Value(HKEY_LOCAL_MACHINE, key, key, value.first, value.second);
}

// The fixture as the program's own uninstaller, in the program's folder: its folder is then the
// install folder, never the test's own.
std::string PlantUninstaller(const std::string& folder, const std::string& file_name, const std::string& arguments) {
    const std::string path = folder + "\\" + file_name;
    CHECK(CopyFileA((ProgramFolder() + "\\" + kFixture).c_str(), path.c_str(), FALSE));
    return "\"" + path + "\" " + arguments;
}

void SetEstimatedSize(const std::string& key_path, DWORD size_kb) {
    HKEY key = nullptr;
    CHECK_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_SET_VALUE | MachineViewFlag(), &key),
             ERROR_SUCCESS);
    if (!key) return;
    CHECK_EQ(RegSetValueExA(key, "EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size_kb), sizeof size_kb),
             ERROR_SUCCESS);
    RegCloseKey(key);
}

// Fernwick (Inno Setup's uninstaller name; works a few seconds, removes its lock file and
// finishes), Tallowmere (NSIS's, fails with 3) inside the Quillhaven suite's folder, and what
// each leaves: keys below the publisher, settings in ProgramData, a folder named like a program
// file.
void Plant(PlantedProgram& machine, const Layout& at) {
    machine.File(at.fernwick + "\\fernwick.exe");
    machine.File(at.fernwick_lock);
    machine.File(at.suite + "\\suite.exe");
    machine.File(at.tallowmere + "\\tallowmere.exe");
    Register(machine, at.fernwick_key,
             {{"DisplayName", kFernwick}, {"Publisher", "Fernwick Labs"}, {"DisplayVersion", "3.1"},
              {"InstallLocation", at.fernwick}, {"InstallDate", "20240501"},
              {"UninstallString",
               PlantUninstaller(at.fernwick, "unins000.exe", "work \"" + at.fernwick_lock + "\" 4")}});
    SetEstimatedSize(at.fernwick_key, 2048);
    Register(machine, at.tallowmere_key,
             {{"DisplayName", kTallowmere}, {"Publisher", "Tallowmere"}, {"DisplayVersion", "2.0"},
              {"InstallLocation", at.tallowmere},
              {"UninstallString", PlantUninstaller(at.tallowmere, "uninst.exe", "exit 3")}});
    Register(machine, at.suite_key, {{"DisplayName", kQuillhaven}, {"InstallLocation", at.suite}});

    machine.Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fernwick Labs", "SOFTWARE\\Fernwick Labs\\Fernwick 记事本", "Path",
                  at.fernwick);
    machine.Value(HKEY_CURRENT_USER, "Software\\Fernwick 记事本", "Software\\Fernwick 记事本", "Window", "0 0 640 480");
    machine.File(at.program_data + "\\Fernwick 记事本\\settings.ini");
    machine.File(at.program_data + "\\fernwick\\log.txt");
    machine.Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tallowmere", "SOFTWARE\\Tallowmere\\Tallowmere 相册", "Path",
                  at.tallowmere);
}

// The database knows Fernwick: its identification record names the registration's display name,
// and its signature names its vendor key.
const char kFernwickVendorKey[] = "SOFTWARE\\Fernwick Labs\\Fernwick 记事本";
std::string Package() {
    const std::pair<const char*, StringList> files[] = {
        {"SID_NM_LI.hdb", {std::string("KFERN|") + kFernwick + "|Photo Tools|3.1|5.1|6.1|32位"}},
        {"SID_NM_IDN.hdb", {std::string("KFERN|") + kFernwick}},
        {"SID_NM_RN.hdb", {std::string("KFERN|HKLM|") + kFernwickVendorKey}},
        {"SID_NM_MAPPED.hdb", {"KFERN|SID_NM_IDN.hdb|SID_NM_RN.hdb"}},
    };
    std::string package;
    for (const auto& file : files)
        AppendStoredFile(package, file.first, CompressHdb(EncipheredText(file.second, file.first)));
    return package;
}

// The row whose column shows text (letter case aside), -1 when none does.
int RowWith(const KestruneWindow& window, int list, int column, const std::string& text) {
    const Names cells = window.ColumnTexts(list, column);
    for (size_t row = 0; row < cells.size(); ++row)
        if (UpperCased(cells[row]) == UpperCased(text)) return static_cast<int>(row);
    return -1;
}

// The planted programs' names in the order of the installed list's rows.
Names PlantedNames(const KestruneWindow& window) {
    Names planted;
    for (const std::string& name : window.ColumnTexts(kList, kName))
        if (name == kFernwick || name == kTallowmere || name == kQuillhaven) planted.push_back(name);
    return planted;
}

Names TickedNames(const KestruneWindow& window) {
    Names ticked;
    for (int row = 0; row < window.RowCount(kList); ++row)
        if (window.IsTicked(kList, row)) ticked.push_back(window.Cell(kList, row, kName));
    return ticked;
}

std::string Readable(const std::string& root, const std::string& path) { return root + "\\" + path; }

// A leftover's row as the report must show it.
struct ExpectedRow {
    std::string item;  // as the report shows it
    const char* kind;
    const char* confidence;
    const char* reason;
    bool ticked;  // by default
};

// The planted machine and Kestrune with the package that knows Fernwick, removed at scope exit.
struct PlantedMachine {
    const Layout at;
    PlantedProgram machine;
    ScratchFolder packages{"C:\\", "kestrune-installed-package"};

    PlantedMachine() {
        Plant(machine, at);
        WriteFile(packages / "rez.hdb3", Package());
    }
    std::string PackagePath() const { return packages / "rez.hdb3"; }
};

// "本机已安装程序" chosen: the list in place of the catalogue once the registrations are read.
void ShowInstalledPrograms(KestruneWindow& window) {
    CHECK(window.ChooseComboEntry(kTypeCombo, kInstalledType) == nullptr);
    CHECK(window.IsShown(kList));
    CHECK(!window.IsShown(ID_RLV_QX_SelSoftWarelist));
    CHECK(!window.IsShown(ID_RCB_QX_SelSoftwareSubType));
    CHECK(window.IsShown(ID_RCK_QX_SelInstalledQuiet));
    WaitUntil([&] { return RowWith(window, kList, kName, kTallowmere) >= 0; }, kReactionTimeout,
              "the installed programs");
}

}  // namespace

TEST(installed_programs_are_uninstalled_their_leftovers_reported_cleaned_and_restored) {
    PlantedMachine planted;
    const Layout& at = planted.at;
    KestruneCopy copy(planted.PackagePath());
    KestruneWindow window(copy);

    // The type combo's new entry lists the machine's programs once they are read.
    window.PictureOfDropDown(kTypeCombo, "type_entries");
    ShowInstalledPrograms(window);
    const int fernwick = RowWith(window, kList, kName, kFernwick);
    CHECK(fernwick >= 0);
    if (fernwick < 0) return;
    const Names cells = {kFernwick, "Fernwick Labs", "3.1", at.fernwick, "2.0 MB", "2024-05-01", "Inno Setup", "KFERN"};
    for (int column = kName; column <= kCatalogue; ++column) {
        CONTEXT("column " + std::to_string(column));
        CHECK_EQ(window.Cell(kList, fernwick, column), cells[static_cast<size_t>(column)]);
    }
    const int tallowmere = RowWith(window, kList, kName, kTallowmere);
    CHECK_EQ(window.Cell(kList, tallowmere, kFamily), std::string("NSIS"));
    CHECK_EQ(window.Cell(kList, tallowmere, kCatalogue), std::string(""));

    // The search narrows by publisher too; several programs stay ticked.
    window.TypeText(ID_RE_QX_SelSoftwareSearch, "fernwick labs");
    CHECK_EQ(window.ColumnTexts(kList, kName), Names{kFernwick});
    window.ClearText(ID_RE_QX_SelSoftwareSearch);
    CHECK(window.SetTicked(kList, RowWith(window, kList, kName, kFernwick), true) == nullptr);
    CHECK(window.SetTicked(kList, RowWith(window, kList, kName, kTallowmere), true) == nullptr);
    CHECK(window.IsTicked(kList, RowWith(window, kList, kName, kFernwick)));
    // Sorted by size, by the number and not its text; the ticks stay with their programs.
    CHECK(window.ClickHeader(kList, kSize) == nullptr);
    CHECK_EQ(PlantedNames(window), (Names{kQuillhaven, kTallowmere, kFernwick}));
    CHECK(window.HeaderFormat(kList, kSize) & HDF_SORTUP);
    CHECK(window.ClickHeader(kList, kSize) == nullptr);
    CHECK_EQ(PlantedNames(window), (Names{kFernwick, kTallowmere, kQuillhaven}));
    CHECK_EQ(TickedNames(window), (Names{kFernwick, kTallowmere}));
    CHECK(window.Click(ID_RCK_QX_SelInstalledQuiet) == nullptr);
    window.Picture("installed_list");

    HWND question = window.Click(ID_RBN_QX_SelSoftware_Next);
    window.Picture("uninstall_question");
    AnswerMessage(window, question,
                  std::string("即将依次运行以下 2 个软件的卸载程序(静默卸载), 然后查找它们的残留项目:\n") + kFernwick +
                      "\n" + kTallowmere + "\n是否继续?",
                  IDYES);

    // While the uninstallers run there is no way back, and closing waits for them.
    window.Settle();
    CHECK_EQ(window.ShownPage(), std::string("batch"));
    CHECK(!window.IsEnabled(ID_RBN_QX_Batch_Back));
    HWND refusal = window.RequestClose();
    CHECK(refusal != nullptr);
    if (refusal) {
        window.Picture("close_refused");
        CHECK_EQ(window.MessageText(refusal), std::string("正在执行分析或清除操作,请等待操作完成后再关闭本程序."));
        window.Answer(refusal, IDOK);
    }

    // Tallowmere's uninstaller fails: the user is asked whether to look for its leftovers.
    HWND force = window.WaitForMessageBox(kWorkerTimeout);
    CHECK_EQ(window.ShownPage(), std::string("batch"));
    window.Picture("force_question");
    CHECK(window.MessageText(force).rfind("以下软件的卸载程序未能完成:\n卸载程序未完成", 0) == 0);
    window.Answer(force, IDYES);
    HWND done = window.WaitForMessageBox(kWorkerTimeout);
    window.Picture("uninstallers_done");
    CHECK(window.MessageText(done).rfind("所选软件的卸载程序已运行完毕, 共发现 ", 0) == 0);
    window.Answer(done, IDOK);
    CHECK_EQ(window.ColumnTexts(kBatchList, 0), (Names{kFernwick, kTallowmere}));
    CHECK_EQ(window.Cell(kBatchList, 0, 2), std::string("卸载程序已完成: ") + kFernwick);
    CHECK_EQ(window.Cell(kBatchList, 1, 2), std::string("卸载程序未完成, 失败 (退出代码 3): ") + kTallowmere);
    CHECK(!PathExists(at.fernwick_lock));  // the uninstaller's own work
    // The way back opens once the run has ended.
    PollUntil([&] { return window.IsEnabled(ID_RBN_QX_Batch_Back); }, kReactionTimeout);
    CHECK(window.IsEnabled(ID_RBN_QX_Batch_Back));
    PollUntil(
        [&] {
            window.Click(ID_RBN_QX_Batch_Next);
            return window.ShownPage() == "leftovers";
        },
        kReactionTimeout);
    CHECK_EQ(window.ShownPage(), std::string("leftovers"));

    // Each program under its heading; high confidence ticked, the rest not. Fernwick's signature
    // finds come first, certain; its vendor key, which the scan finds as well, is listed once.
    const std::string user_key = Readable("HKEY_USERS", CurrentUserHive() + "\\Software\\Fernwick 记事本");
    const std::string vendor_key = Readable("HKEY_LOCAL_MACHINE", kFernwickVendorKey);
    const ExpectedRow rows[] = {
        {vendor_key, "相关注册表", "高", "特征库记录 (确定)", true},
        {Readable("HKEY_LOCAL_MACHINE", at.fernwick_key), "注册表", "高", "程序的卸载登记", true},
        {at.fernwick, "目录", "高", "登记的安装文件夹", true},
        {user_key, "注册表", "中", "以程序名命名", false},
        {at.program_data + "\\Fernwick 记事本", "目录", "中", "以程序名命名", false},
        {at.program_data + "\\fernwick", "目录", "低", "以程序文件名命名", false},
        {Readable("HKEY_LOCAL_MACHINE", at.tallowmere_key), "注册表", "高", "程序的卸载登记", true},
        {Readable("HKEY_LOCAL_MACHINE", "SOFTWARE\\Tallowmere\\Tallowmere 相册"), "注册表", "高",
         "发行者文件夹中以程序名命名", true},
    };
    const int fernwick_heading = RowWith(window, kReport, kItem, kFernwick);
    const int tallowmere_heading = RowWith(window, kReport, kItem, kTallowmere);
    CHECK(fernwick_heading >= 0 && fernwick_heading < tallowmere_heading);
    CHECK(!window.IsTicked(kReport, fernwick_heading));
    for (const ExpectedRow& expected : rows) {
        CONTEXT(expected.item);
        const int row = RowWith(window, kReport, kItem, expected.item);
        CHECK(row >= 0);
        if (row < 0) continue;
        CHECK_EQ(row < tallowmere_heading, expected.item.find("allowmere") == std::string::npos);
        CHECK_EQ(window.Cell(kReport, row, kKind), std::string(expected.kind));
        CHECK_EQ(window.Cell(kReport, row, kConfidence), std::string(expected.confidence));
        CHECK_EQ(window.Cell(kReport, row, kReason), std::string(expected.reason));
        CHECK_EQ(window.IsTicked(kReport, row), expected.ticked);
    }
    CHECK_EQ(RowWith(window, kReport, kItem, vendor_key), fernwick_heading + 1);
    const Names report_items = window.ColumnTexts(kReport, kItem);
    CHECK_EQ(std::count(report_items.begin(), report_items.end(), vendor_key), 1L);
    // The folder inside another program's is shown marked, and cannot be ticked.
    int refused = -1;
    const Names items = window.ColumnTexts(kReport, kItem);
    for (size_t row = 0; row < items.size(); ++row)
        if (items[row].size() > at.tallowmere.size() && items[row][0] == '<' &&
            UpperCased(items[row]).find(UpperCased("> " + at.tallowmere)) != std::string::npos)
            refused = static_cast<int>(row);
    CHECK(refused > tallowmere_heading);
    CHECK(window.SetTicked(kReport, refused, true) == nullptr);
    CHECK(!window.IsTicked(kReport, refused));
    // The user adds one item of medium confidence.
    CHECK(window.SetTicked(kReport, RowWith(window, kReport, kItem, user_key), true) == nullptr);
    window.Picture("leftover_report");

    int ticked = 0;
    for (int row = 0; row < window.RowCount(kReport); ++row) ticked += window.IsTicked(kReport, row) ? 1 : 0;
    HWND clean_question = window.Click(ID_RBN_QX_Leftovers_Clean);
    CHECK(window.MessageText(clean_question).rfind("即将清除 2 个软件的 " + std::to_string(ticked) + " 项残留项目", 0) ==
          0);
    window.Answer(clean_question, IDYES);
    HWND cleaned = window.WaitForMessageBox(kWorkerTimeout);
    window.Picture("clean_log");
    CHECK_EQ(window.MessageText(cleaned), std::string("恭喜您,清除操作已完成."));
    window.Answer(cleaned, IDOK);
    CHECK_EQ(window.ShownPage(), std::string("clean"));
    const Names log = window.Lines(ID_RLB_QX_SelSoftwareUninstallC_CleanInfo);
    const auto heading_of = [&](const char* name) {
        return std::find(log.begin(), log.end(), std::string("—— ") + name + " ——") - log.begin();
    };
    CHECK(heading_of(kFernwick) < heading_of(kTallowmere));
    CHECK(heading_of(kTallowmere) < static_cast<long>(log.size()));
    CHECK(std::find(log.begin(), log.end(), "清理相关目录: " + at.fernwick) != log.end());

    // Removed: what was ticked. Kept: the rest, and the suite around the refused folder.
    const std::string hklm = "HKLM|";
    for (const std::string& gone : {hklm + at.fernwick_key, hklm + kFernwickVendorKey,
                                     std::string("HKCU|Software\\Fernwick 记事本"), hklm + at.tallowmere_key,
                                     hklm + "SOFTWARE\\Tallowmere\\Tallowmere 相册"}) {
        CONTEXT("removed " + gone);
        CHECK(!RegistryItemExists(gone, false));
    }
    CHECK(!PathExists(at.fernwick));
    for (const std::string& kept : {at.program_data + "\\Fernwick 记事本\\settings.ini",
                                     at.program_data + "\\fernwick\\log.txt", at.tallowmere + "\\tallowmere.exe",
                                     at.suite + "\\suite.exe"}) {
        CONTEXT("kept " + kept);
        CHECK(PathExists(kept));
    }
    CHECK(RegistryItemExists(hklm + at.suite_key, false));

    // The undo puts back each program's backup.
    CHECK(window.IsShown(ID_RBN_QX_SelSoftwareUninstallC_Undo));
    HWND undo = window.Click(ID_RBN_QX_SelSoftwareUninstallC_Undo);
    CHECK(window.MessageText(undo).rfind("撤销本次清除将把本次删除的项目从备份恢复到原来的位置", 0) == 0);
    window.Answer(undo, IDYES);
    HWND restored = window.WaitForMessageBox(kWorkerTimeout);
    window.Picture("undo");
    CHECK(window.MessageText(restored).rfind("本次清除已撤销: 已恢复 ", 0) == 0);
    window.Answer(restored, IDOK);
    CHECK(PathExists(at.fernwick + "\\fernwick.exe"));
    CHECK(RegistryItemExists(hklm + at.fernwick_key + "|DisplayName", false));
    // The signature clean-up's part of Fernwick's one backup comes back with it.
    CHECK(RegistryItemExists(hklm + kFernwickVendorKey + "|Path", false));
    CHECK(RegistryItemExists(hklm + at.tallowmere_key + "|DisplayName", false));
    CheckClosesAndRemovesWorkingFolder(window);
}

TEST(a_failed_uninstaller_not_forced_leaves_its_program_alone) {
    PlantedMachine planted;
    KestruneCopy copy(planted.PackagePath());
    KestruneWindow window(copy);
    ShowInstalledPrograms(window);
    AnswerMessage(window, window.Click(ID_RBN_QX_SelSoftware_Next), "您没有选择需要卸载的软件.", IDOK);

    // Tallowmere alone, not quietly: its uninstaller fails, and the user declines the scan.
    CHECK(window.SetTicked(kList, RowWith(window, kList, kName, kTallowmere), true) == nullptr);
    AnswerMessage(window, window.Click(ID_RBN_QX_SelSoftware_Next),
                  std::string("即将依次运行以下 1 个软件的卸载程序, 然后查找它们的残留项目:\n") + kTallowmere +
                      "\n是否继续?",
                  IDYES);
    HWND force = window.WaitForMessageBox(kWorkerTimeout);
    CHECK(window.MessageText(force).rfind("以下软件的卸载程序未能完成:\n", 0) == 0);
    window.Answer(force, IDNO);
    AnswerMessage(window, window.WaitForMessageBox(kWorkerTimeout), "所选软件的卸载程序未能完成, 未查找残留项目.", IDOK);
    PollUntil([&] { return window.IsEnabled(ID_RBN_QX_Batch_Next); }, kReactionTimeout);
    CHECK(window.Click(ID_RBN_QX_Batch_Next) == nullptr);
    CHECK_EQ(window.ShownPage(), std::string("leftovers"));
    CHECK_EQ(window.RowCount(kReport), 0);
    AnswerMessage(window, window.Click(ID_RBN_QX_Leftovers_Clean), "没有可清除的项目, 请在报告中勾选需要清除的项目.", IDOK);
    CHECK(RegistryItemExists("HKLM|" + planted.at.tallowmere_key, false));
    CHECK(PathExists(planted.at.tallowmere + "\\tallowmere.exe"));

    // Back on the software page the program is still listed, and still ticked.
    CHECK(window.Click(ID_RBN_QX_Leftovers_Back) == nullptr);
    CHECK_EQ(window.ShownPage(), std::string("software"));
    CHECK(window.IsTicked(kList, RowWith(window, kList, kName, kTallowmere)));
    CheckClosesAndRemovesWorkingFolder(window);
}
