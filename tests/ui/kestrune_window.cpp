/*
 * Helpers for driving the Kestrune window in UI tests. KestruneCopy puts the program, and an
 * optional package, into a scratch folder. KestruneWindow drives that copy through WindowDriver.
 * ShownPage names the visible page from which page controls are shown. Picture and
 * PictureOfDropDown save numbered bitmaps only when KESTRUNE_SCREENSHOTS names a folder.
 * AnswerMessage checks a message box's text before pressing its button.
 */
#include "kestrune_window.h"

#include <algorithm>
#include <vector>

#include "check.h"
#include "control_ids.h"
#include "waiting.h"

namespace {

// Each page pair, by a control that only its middle page has and one of its button page.
struct PagePair {
    const char* name;
    int middle_control;
    int button_control;
};

// The order of these entries sets the order of names in ShownPage's description. About and Submit
// share ID_RBN_QX_Other_Back, so a shown button is counted once.
const PagePair kPagePairs[] = {
    // The type filter: the catalogue's list gives way to the installed programs'.
    {"software", ID_RCB_QX_SelSoftwareType, ID_RBN_QX_SelSoftware_Next},
    {"install-path", ID_RLV_QX_SelSoftWareInstalledPathlist, ID_RBN_QX_SelSoftwareInstalledPath_Analyzed},
    {"analysis", ID_RLB_QX_SelSoftwareAnalyed_FindedInfo, ID_RBN_QX_SelSoftwareAnalyzed_Next},
    {"report", ID_RPC_QX_SelSoftwareUninstall_Report, ID_RBN_QX_SelSoftwareUninstall_Clean},
    {"clean", ID_RLB_QX_SelSoftwareUninstallC_CleanInfo, ID_RBN_QX_SelSoftwareUninstallC_Back},
    {"about", ID_RPC_QX_Other, ID_RBN_QX_Other_Back},
    {"submit", ID_RzMemo3, ID_RBN_QX_Other_Back},
    {"update", ID_RMO_QX_Update_Info, ID_RBN_QX_Update_CheckUpdate},
    {"batch", ID_RLV_QX_Batch_Programs, ID_RBN_QX_Batch_Next},
    {"leftovers", ID_RLV_QX_Leftovers, ID_RBN_QX_Leftovers_Clean},
};

constexpr char kScreenshotsVariable[] = "KESTRUNE_SCREENSHOTS";

std::string ProgramBaseName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of('\\') + 1);
    return name.substr(0, name.rfind('.'));
}

}  // namespace

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full = path;
    return full.substr(0, full.find_last_of('\\'));
}

// GetTempPathA ends its path with a backslash, which is dropped so the joined path has one
// separator. CheckClosesAndRemovesWorkingFolder expects this folder to be gone after the process
// exits.
std::string WindowTempFolder(DWORD process_id) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = temp;
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder + "\\Kestrune-" + std::to_string(process_id);
}

std::string WorkingFolder(DWORD process_id) { return WindowTempFolder(process_id) + "\\SID_UP"; }

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// GetEnvironmentVariableA returns 0 for an unset variable. It returns the needed size when the
// value does not fit. Either way the result is an empty string, so a value of 4096 bytes or more
// counts as unset.
std::string Environment(const char* name) {
    char value[4096] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? std::string(value, length) : std::string();
}

KestruneCopy::KestruneCopy(const std::string& package, const std::string& program_path)
    : folder_("C:\\", "kestrune-window") {
    const std::string program = program_path.empty() ? ProgramFolder() + "\\Kestrune.exe" : program_path;
    CHECK(CopyFileA(program.c_str(), ExePath().c_str(), FALSE));
    if (!package.empty()) CHECK(CopyFileA(package.c_str(), (folder_ / "REZ.hdb3").c_str(), FALSE));
}

KestruneWindow::KestruneWindow(const KestruneCopy& copy, const std::string& arguments)
    : WindowDriver(copy.ExePath(), "TForm_Tarnwick_CN", "Kestrune", arguments) {}

KestruneWindow::KestruneWindow(DWORD previous_process_id)
    : WindowDriver("TForm_Tarnwick_CN", "Kestrune", previous_process_id) {}

// A page name is returned only when exactly one middle control is shown, exactly one distinct
// button control is shown, and the two belong to the same pair. Any other mix returns a
// description of what is visible, so a failed CHECK_EQ shows the mix.
std::string KestruneWindow::ShownPage() const {
    std::vector<const PagePair*> middles;
    std::vector<int> button_controls;  // About and Submit share one button page
    for (const PagePair& pair : kPagePairs) {
        if (IsShown(pair.middle_control)) middles.push_back(&pair);
        if (IsShown(pair.button_control) &&
            std::find(button_controls.begin(), button_controls.end(), pair.button_control) == button_controls.end())
            button_controls.push_back(pair.button_control);
    }
    if (middles.size() == 1 && button_controls.size() == 1 && middles[0]->button_control == button_controls[0])
        return middles[0]->name;
    std::string description = "middle pages {";
    for (const PagePair* pair : middles) description += std::string(" ") + pair->name;
    description += " } with the buttons of {";
    for (const PagePair& pair : kPagePairs)
        if (std::find(button_controls.begin(), button_controls.end(), pair.button_control) != button_controls.end())
            description += std::string(" ") + pair.name;
    return description + " }";
}

// The counter is static, so it is shared by every window in the process. Pictures are numbered 01,
// 02 and so on in the order taken. Without a folder nothing is captured and the counter does not
// advance.
void KestruneWindow::Picture(const std::string& name) const {
    static int number = 0;
    const std::string folder = Environment(kScreenshotsVariable);
    if (folder.empty()) return;
    char counter[8];
    snprintf(counter, sizeof counter, "%02d", ++number);
    Capture(folder + "\\" + ProgramBaseName() + "-" + counter + "-" + name + ".bmp");
}

// A missing box fails the check and returns without answering, so a later step does not wait on a
// null handle.
void AnswerMessage(const KestruneWindow& window, HWND box, const std::string& expected_text, int button_id) {
    CHECK(box != nullptr);
    if (!box) return;
    CHECK_EQ(window.MessageText(box), expected_text);
    window.Answer(box, button_id);
}

void AnswerMessage(const KestruneWindow& window, const std::string& expected_text, int button_id) {
    AnswerMessage(window, window.WaitForMessageBox(), expected_text, button_id);
}

void KestruneWindow::PictureOfDropDown(int combo_id, const std::string& name) {
    if (Environment(kScreenshotsVariable).empty()) return;
    const int chosen = ComboSelection(combo_id);
    ShowDropDown(combo_id, true);
    Picture(name);
    ShowDropDown(combo_id, false);
    // A list closed while an entry under the mouse is lit may keep that entry: a picture must
    // change nothing, so the shown choice is put back (the window was told of no change).
    if (ComboSelection(combo_id) != chosen)
        SendMessageA(Control(combo_id), CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// Next is clicked again on each poll until the analysis has ended and the report page appears.
// Each click must raise no message box.
void OpenReportOnceAnalysisEnded(KestruneWindow& window) {
    PollUntil(
        [&] {
            CHECK(window.Click(ID_RBN_QX_SelSoftwareAnalyzed_Next) == nullptr);
            return window.ShownPage() == "report";
        },
        kReactionTimeout);
    CHECK_EQ(window.ShownPage(), "report");
}

// Closing must not be refused, the process must exit within the timeout, and its temp folder must
// then be gone.
void CheckClosesAndRemovesWorkingFolder(KestruneWindow& window) {
    CHECK(window.RequestClose() == nullptr);
    CHECK(window.WaitForExit(kReactionTimeout));
    CHECK(!FolderExists(WindowTempFolder(window.ProcessId())));
}
