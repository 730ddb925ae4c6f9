/*
 * The batch page: runs the own uninstallers of the chosen programs, then a scan for leftovers.
 * Start resets run_, lists one row per program in the given order and launches a
 * BatchUninstallWorker over run_. The worker's callbacks then update that row and the progress
 * bar. At the end of the run the form's leftover report is filled from run_ and the software
 * page's list is refreshed. ended_ and run_error_ hold state between run start and run end.
 */
#include "batch_run_page.h"

#include <commctrl.h>

#include <memory>

#include "callbacks.h"
#include "control_ids.h"
#include "main_window.h"
#include "styled_controls.h"
#include "ui_kit.h"

namespace {

// Column indices, in the order Create adds the columns.
enum BatchColumn { kBatchNameColumn, kBatchFamilyColumn, kBatchResultColumn };

constexpr int kGroupX = 9, kGroupY = 28;

// Sums the items of all programs: programs with 3 and 0 leftovers give 3.
int LeftoverCount(const std::vector<ProgramLeftovers>& found) {
    int count = 0;
    for (const ProgramLeftovers& leftovers : found) count += static_cast<int>(leftovers.items.size());
    return count;
}

}  // namespace

void BatchRunPage::Create(HWND middle_host, HWND button_host) {
    CreatePanels(middle_host, button_host);
    CreateControls(page_, {
        ControlSpec{ID_RL_QX_MTip_Batch_Wait, WC_STATICA, "正在运行所选软件的卸载程序,请耐心等待......", 9, 9, 786, 13,
                    SS_ENDELLIPSIS},
        ControlSpec{ID_RL_QX_MTip_Batch_Step, WC_STATICA, "卸载进度:", kGroupX + 16, kGroupY + 24, 66, 13},
        ControlSpec{ID_RPB_QX_Batch_Step, PROGRESS_CLASSA, "", kGroupX + 85, kGroupY + 22, 688, 17, WS_BORDER},
        ControlSpec{ID_RGB_QX_Mid_Tip_Batch_State, WC_BUTTONA, "状态", kGroupX, kGroupY, 786, 53,
                    BS_GROUPBOX | WS_CLIPSIBLINGS},
        ControlSpec{ID_RLV_QX_Batch_Programs, WC_LISTVIEWA, "", 9, 88, 786, 318,
                    LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP, WS_EX_CLIENTEDGE},
    });
    RL_QX_MTip_Batch_Wait = GetDlgItem(page_, ID_RL_QX_MTip_Batch_Wait);
    RPB_QX_Batch_Step = GetDlgItem(page_, ID_RPB_QX_Batch_Step);
    RLV_QX_Batch_Programs = GetDlgItem(page_, ID_RLV_QX_Batch_Programs);
    PaintInsideWhite(GetDlgItem(page_, ID_RGB_QX_Mid_Tip_Batch_State));
    ListView_SetExtendedListViewStyle(RLV_QX_Batch_Programs, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    AddListColumn(RLV_QX_Batch_Programs, "软件名称", 220);
    AddListColumn(RLV_QX_Batch_Programs, "安装类型", 100);
    AddListColumn(RLV_QX_Batch_Programs, "卸载结果", 440);
    // One empty part until a run starts. Run state 0 then sets it to one part per program plus
    // one.
    SetProgressParts(RPB_QX_Batch_Step, 1, 0);

    CreateBarButton(buttons_, ID_RBN_QX_Batch_Next, "下一步", 695);
    CreateBarButton(buttons_, ID_RBN_QX_Batch_Back, "返回", 612);
}

void BatchRunPage::Start(const std::vector<InstalledProgram>& programs, bool quiet) {
    // A click while another worker runs is dropped before anything is cleared.
    if (form_.Busy()) return;
    // The report shows the run's finds: none until this run has found them.
    form_.leftover_report.Clear();
    // A fresh BatchRun, so no ids, results or finds carry over from an earlier run.
    run_ = BatchRun();
    for (const InstalledProgram& program : programs) run_.ids.push_back(program.id);
    run_.listed = programs;
    run_.options.quiet = quiet;
    ClearList(RLV_QX_Batch_Programs);
    // Rows are added in the order of programs, so row i belongs to the program with index i, which
    // is the number the callbacks pass.
    for (const InstalledProgram& program : programs)
        AppendListRow(RLV_QX_Batch_Programs, program.name, {FamilyName(program.family), "等待运行"});
    auto worker = std::make_unique<BatchUninstallWorker>(form_.Engine(), run_);
    ConnectBatchWorker(*worker);
    if (form_.LaunchWorker(std::move(worker))) ShowPair();
}

void BatchRunPage::SetResult(int program, const std::string& text) {
    // LVM_SETITEMTEXTA takes the row from wparam and the column from iSubItem, so only the result
    // cell of that row changes.
    LVITEMA cell = {};
    cell.iSubItem = kBatchResultColumn;
    cell.pszText = const_cast<char*>(text.c_str());
    SendMessageA(RLV_QX_Batch_Programs, LVM_SETITEMTEXTA, static_cast<WPARAM>(program), reinterpret_cast<LPARAM>(&cell));
    ListView_EnsureVisible(RLV_QX_Batch_Programs, program, FALSE);
}

void BatchRunPage::OnProgramStarted(int program) {
    const std::string name = ListCellText(RLV_QX_Batch_Programs, program, kBatchNameColumn);
    SetWindowTextA(RL_QX_MTip_Batch_Wait, ("正在运行 \"" + name + "\" 的卸载程序,请耐心等待......").c_str());
    SetResult(program, run_.options.quiet ? "正在静默卸载......" : "正在运行卸载程序, 请按卸载程序的提示操作......");
}

void BatchRunPage::OnProgramEnded(int program) {
    // An index outside run_.programs leaves the rows untouched, but the progress bar still
    // advances.
    if (program >= 0 && static_cast<size_t>(program) < run_.programs.size())
        SetResult(program, run_.programs[static_cast<size_t>(program)].own.log_line);
    // The own uninstallers, then the scan: one part each.
    SetProgressParts(RPB_QX_Batch_Step, static_cast<int>(run_.ids.size()) + 1, ++ended_);
}

void BatchRunPage::OnBatchStep(int step, const std::string& text) {
    // Only step -1, a message for the wait label, is shown. Other step numbers are ignored.
    if (step == -1) SetWindowTextA(RL_QX_MTip_Batch_Wait, text.c_str());
}

// The yes or no goes back to the waiting worker as the delivery's answer.
bool BatchRunPage::AskForce(const std::string& question) { return AskYesNo(form_.Handle(), question.c_str()); }

void BatchRunPage::OnBatchError(const std::string& message) {
    // An empty message is replaced, so a non-empty run_error_ always marks a failed run.
    run_error_ = message.empty() ? std::string("未知错误") : message;
}

void BatchRunPage::OnBatchRunState(int state) {
    if (state == 0) {
        ended_ = 0;
        run_error_.clear();
        SetProgressParts(RPB_QX_Batch_Step, static_cast<int>(run_.ids.size()) + 1, 0);
        return;
    }
    // Any state other than 0 counts as the end. The report is filled and the software list
    // refreshed even when the run failed, before the error is shown.
    form_.leftover_report.Fill(run_);
    // Uninstalled programs leave the software page's list.
    form_.software.RefreshInstalled();
    if (!run_error_.empty()) {
        ShowError(form_.Handle(), ("卸载未能完成, 执行中发生错误: " + run_error_).c_str());
        return;
    }
    // Fills the bar. With 3 programs it had 4 parts and stood at 3 of 4 after the last uninstaller
    // ended.
    SetProgressParts(RPB_QX_Batch_Step, 1, 1);
    const int count = LeftoverCount(run_.found);
    std::string message;
    // No entries in found means the scan never ran. Entries with zero items mean it ran and found
    // nothing.
    if (run_.found.empty())
        message = "所选软件的卸载程序未能完成, 未查找残留项目.";
    else if (count == 0)
        message = "所选软件的卸载程序已运行完毕, 未发现残留项目.";
    else
        message = "所选软件的卸载程序已运行完毕, 共发现 " + std::to_string(count) +
                  " 项残留项目.\n请点击[下一步]查看并选择需要清除的项目.";
    ShowInformation(form_.Handle(), message.c_str());
}

void BatchRunPage::RBN_QX_Batch_NextClick() {
    // Ignored while a worker runs.
    if (!form_.Busy()) form_.leftover_report.ShowPair();
}

void BatchRunPage::RBN_QX_Batch_BackClick() {
    // Ignored while a worker runs, so the page cannot be left mid-run.
    if (!form_.Busy()) form_.software.ShowPair();
}

bool BatchRunPage::OnClick(int id) {
    if (id == ID_RBN_QX_Batch_Next)
        RBN_QX_Batch_NextClick();
    else if (id == ID_RBN_QX_Batch_Back)
        RBN_QX_Batch_BackClick();
    else
        return false;
    return true;
}
