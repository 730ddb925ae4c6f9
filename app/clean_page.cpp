/*
 * Drives the clean page through one run at a time. StartCleanup or StartBatchCleanup builds a
 * worker, connects its callbacks and hands it to the window, and the page is shown only if the
 * window launches it. The worker then reports back through this page: a run-state call with 0 at
 * the start and another value at the end, plus step, log and error calls. The end handler reads
 * the tally, offers undo when a backup kept copies, and tells the user the outcome. run_error_ is
 * written by OnCleanError and read and cleared by the end handlers; undo_folders_ feeds the
 * restore worker started from the undo button.
 */
#include "clean_page.h"

#include <commctrl.h>

#include <memory>

#include "callbacks.h"
#include "control_ids.h"
#include "file_system.h"
#include "machine_views.h"
#include "main_window.h"
#include "registry_display.h"
#include "styled_controls.h"
#include "ui_kit.h"

namespace {

// The progress bar is split into as many parts as the worker has steps; OnCleanStep moves it to
// the part for a step index.
constexpr int kCleanSteps = TQXWorkerThread::kStepCount;
constexpr int kCleanInfoRowHeight = 16;
// Horizontal scroll extent of the log, in pixels.
constexpr int kCleanInfoWidth = 2000;
// The group box's controls sit on the page itself, at their place inside the group, so that
// they share the page's white background and colour handling.
constexpr int kGroupX = 9, kGroupY = 28;
constexpr int kUndoButtonWidth = 110;

// A backup in which the clean-up kept at least one copy.
bool BackupHoldsCopies(const std::string& folder) {
    std::string manifest;
    // A folder name is joined to "manifest.txt" with no separator, so it must already end in one.
    // An empty folder, a missing manifest or an empty manifest all mean nothing was kept, and no
    // undo is offered.
    return !folder.empty() && ReadWholeFile(folder + "manifest.txt", manifest) && !manifest.empty();
}

}  // namespace

void CleanPage::Create(HWND middle_host, HWND button_host) {
    CreatePanels(middle_host, button_host);
    // Controls inside the group are placed by offset from kGroupX and kGroupY: for example, the
    // step label lands at (25, 52) and the progress bar at (94, 50).
    CreateControls(page_, {
        ControlSpec{ID_RL_QX_MTip_SelSoftwareUninstallC_Wait, WC_STATICA,
                    "正在清除该软件在您系统中的安装信息,请耐心等待......", 9, 9, 577, 13},
        ControlSpec{ID_RL_QX_MTip_SelSoftwareUninstallC_Step, WC_STATICA, "清除阶段:", kGroupX + 16, kGroupY + 24,
                    66, 13},
        ControlSpec{ID_RPB_QX_SelSoftwareUninstallC_Step, PROGRESS_CLASSA, "", kGroupX + 85, kGroupY + 22, 688, 17,
                    WS_BORDER},
        ControlSpec{ID_RGB_QX_Mid_Tip_SelSoftwareUninstallC_State, WC_BUTTONA, "状态", kGroupX, kGroupY, 786, 53,
                    BS_GROUPBOX | WS_CLIPSIBLINGS},
        ControlSpec{ID_RLB_QX_SelSoftwareUninstallC_CleanInfo, WC_LISTBOXA, "", 9, 88, 786, 318,
                    LBS_NOINTEGRALHEIGHT | LBS_NOSEL | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE},
    });
    // Only the handles updated during a run are kept; the group box is looked up once, just to be
    // painted.
    RL_QX_MTip_SelSoftwareUninstallC_Wait = GetDlgItem(page_, ID_RL_QX_MTip_SelSoftwareUninstallC_Wait);
    RPB_QX_SelSoftwareUninstallC_Step = GetDlgItem(page_, ID_RPB_QX_SelSoftwareUninstallC_Step);
    RLB_QX_SelSoftwareUninstallC_CleanInfo = GetDlgItem(page_, ID_RLB_QX_SelSoftwareUninstallC_CleanInfo);
    PaintInsideWhite(GetDlgItem(page_, ID_RGB_QX_Mid_Tip_SelSoftwareUninstallC_State));
    SendMessageA(RLB_QX_SelSoftwareUninstallC_CleanInfo, LB_SETITEMHEIGHT, 0, kCleanInfoRowHeight);
    // Long paths can be scrolled to sideways.
    SendMessageA(RLB_QX_SelSoftwareUninstallC_CleanInfo, LB_SETHORIZONTALEXTENT, kCleanInfoWidth, 0);
    SetProgressParts(RPB_QX_SelSoftwareUninstallC_Step, kCleanSteps, 0);

    CreateBarButton(buttons_, ID_RBN_QX_SelSoftwareUninstallC_Back, "返回", 695);
    RBN_QX_SelSoftwareUninstallC_Undo =
        CreateBarButton(buttons_, ID_RBN_QX_SelSoftwareUninstallC_Undo, "撤销本次清除", 575, kUndoButtonWidth);
    // Hides the undo button and empties undo_folders_, so a new page offers nothing to undo.
    OfferUndo(false);
}

void CleanPage::OfferUndo(bool offered) {
    // The folders go along with the button, so a later undo click finds undo_folders_ empty and
    // does nothing.
    if (!offered) undo_folders_.clear();
    ShowWindow(RBN_QX_SelSoftwareUninstallC_Undo, offered ? SW_SHOW : SW_HIDE);
}

void CleanPage::StartCleanup() {
    run_error_.clear();
    // Ownership of the worker passes to the window. When the launch fails, the page is not shown
    // and the current page stays.
    auto worker = std::make_unique<TQX_Thread_Uninstall>(form_.Engine(), MachineView());
    ConnectCleanupWorker(*worker);
    if (form_.LaunchWorker(std::move(worker))) ShowPair();
}

void CleanPage::StartBatchCleanup(BatchRun& run, KnownFindChoice chosen_finds, LeftoverChoice chosen) {
    run_error_.clear();
    // Only the address of run is kept: OnBatchLog and OnBatchCleanRunState read it, so run must
    // outlive the worker and its end callback.
    batch_ = &run;
    auto worker = std::make_unique<BatchCleanupWorker>(form_.Engine(), run, std::move(chosen_finds), std::move(chosen),
                                                       form_.Engine().BackupRoot);
    ConnectBatchCleanupWorker(*worker);
    if (form_.LaunchWorker(std::move(worker))) ShowPair();
}

// The engine's line names registry items in its notation (as qxcli prints them); the log shows
// them as the report does.
void CleanPage::OnCleanInfo(const std::string& line) {
    const std::string shown = ReadableCleanLogLine(line);
    SendMessageA(RLB_QX_SelSoftwareUninstallC_CleanInfo, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    // One line is added and the view scrolls one line down, keeping the newest entry in sight.
    SendMessageA(RLB_QX_SelSoftwareUninstallC_CleanInfo, WM_VSCROLL, SB_LINEDOWN, 0);
}

void CleanPage::OnBatchLog(int program, const std::string& line) {
    // A heading naming the program is written when the index is non-negative, differs from the
    // last one logged and lies inside batch_->found. For the indexes 0, 0, 1, a heading goes
    // before the first 0 and before 1. For 0, -1, 0, the -1 resets logged_program_, so 0 gets a
    // second heading.
    if (program >= 0 && program != logged_program_ && batch_ && static_cast<size_t>(program) < batch_->found.size())
        OnCleanInfo("—— " + batch_->found[static_cast<size_t>(program)].program.name + " ——");
    logged_program_ = program;
    OnCleanInfo(line);
}

void CleanPage::OnCleanStep(int step, const std::string& text) {
    // Step -1 carries text for the wait label instead of a progress position.
    if (step == -1)
        SetWindowTextA(RL_QX_MTip_SelSoftwareUninstallC_Wait, text.c_str());
    else
        SetProgressParts(RPB_QX_SelSoftwareUninstallC_Step, kCleanSteps, step);
}

void CleanPage::BeginRun() {
    OfferUndo(false);
    SetProgressParts(RPB_QX_SelSoftwareUninstallC_Step, kCleanSteps, 0);
    SendMessageA(RLB_QX_SelSoftwareUninstallC_CleanInfo, LB_RESETCONTENT, 0, 0);
}

bool CleanPage::TellOutcome(int removed, int not_removed, int scheduled) {
    // The note is added only when some items are left for deletion at restart.
    const std::string restart_note =
        scheduled == 0 ? std::string()
                       : "\n其中 " + std::to_string(scheduled) +
                             " 项正在使用, 将在重启计算机后删除: 请重启计算机以完成清除.";
    // Three outcomes: no error and nothing left, something left, or an error. The result is true
    // only without error, with not_removed 0 and scheduled 0. For removed 5, not_removed 0 and
    // scheduled 2, the user gets the information box with the restart note, and the result is
    // false.
    if (run_error_.empty() && not_removed == 0) {
        ShowInformation(form_.Handle(), ("恭喜您,清除操作已完成." + restart_note).c_str());
    } else if (run_error_.empty()) {
        // Something stayed: the user is told how much, and the log names each item.
        const std::string message = "清除操作未能全部完成: 已清除 " + std::to_string(removed) + " 项, 未能清除 " +
                                    std::to_string(not_removed) +
                                    " 项(受保护或无法删除).\n请查看清除日志中的各项说明." + restart_note;
        ShowWarning(form_.Handle(), message.c_str());
    } else {
        // A step that raised stopped the run: the user must not be told that all is clean.
        const std::string message = "清除操作未能全部完成,执行中发生错误: " + run_error_;
        // Cleared so that the next run starts with no error carried over.
        run_error_.clear();
        ShowError(form_.Handle(), message.c_str());
        return false;
    }
    return not_removed == 0 && scheduled == 0;
}

void CleanPage::OnCleanRunState(int state) {
    if (state == 0) {
        BeginRun();
        // The report's choices stay disabled while the run works through the engine's lists, and
        // are enabled again at the end.
        form_.report.EnableChoices(false);
    } else if (state == -1) {
        form_.report.EnableChoices(true);
        form_.report.ClearTraces();
        form_.report.ClearProtocol();
        // undo_folders_ is filled after OfferUndo(true), which leaves the list alone; the other
        // order would work too, but OfferUndo(false) would empty it.
        if (BackupHoldsCopies(form_.Engine().LastBackupFolder())) {
            OfferUndo(true);
            undo_folders_ = {form_.Engine().LastBackupFolder()};
        }
        const TQX::CleanupTally& tally = form_.Engine().Tally;
        // Everything went: the software page no longer marks the program installed, nor ticks it.
        if (TellOutcome(tally.removed, tally.not_removed, tally.scheduled)) form_.software.RefreshAfterCleanup();
    }
}

void CleanPage::OnBatchCleanRunState(int state) {
    if (state == 0) {
        BeginRun();
        // Reset to -1 so that the first logged program, even program 0, gets its heading.
        logged_program_ = -1;
        return;
    }
    // End states that come with no batch set do nothing.
    if (!batch_) return;
    StringList kept;
    // Every backup of the batch that holds copies is collected, so a single undo restores all of
    // them.
    for (const auto& [id, folder] : batch_->backups)
        if (BackupHoldsCopies(folder)) kept.push_back(folder);
    if (!kept.empty()) {
        OfferUndo(true);
        undo_folders_ = kept;
    }
    // The report's finds are dealt with; the software page lists what is still registered.
    form_.leftover_report.Clear();
    form_.software.RefreshInstalled();
    // Unlike the signature run, the lists are refreshed whatever the outcome, and TellOutcome's
    // result is not used.
    TellOutcome(batch_->tally.removed, batch_->tally.not_removed, batch_->tally.scheduled);
}

void CleanPage::OnCleanError(const std::string& message) {
    // An empty message is replaced with fixed text, because the end handlers detect an error only
    // by run_error_ being non-empty.
    run_error_ = message.empty() ? std::string("未知错误") : message;
}

void CleanPage::RBN_QX_SelSoftwareUninstallC_UndoClick() {
    // Ignored while any worker runs, or when no backup is offered.
    if (form_.Busy() || undo_folders_.empty()) return;
    std::string folders;
    // A single folder follows the label after a space; with several, each one goes on its own
    // line.
    for (const std::string& folder : undo_folders_) folders += (undo_folders_.size() == 1 ? " " : "\n") + folder;
    const std::string question = "撤销本次清除将把本次删除的项目从备份恢复到原来的位置, 已存在的项目不会被覆盖.\n备份:" +
                                 folders + "\n是否确定撤销本次清除?";
    if (!AskYesNo(form_.Handle(), question.c_str())) return;
    // restore_counts_ goes to the worker, and OnRestoreRunState reads it at the end.
    auto worker = std::make_unique<TQX_Thread_Restore>(form_.Engine(), undo_folders_, restore_counts_);
    ConnectRestoreWorker(*worker);
    form_.LaunchWorker(std::move(worker));
}

void CleanPage::OnRestoreRunState(int state) {
    if (state == 0) {
        // The undo is withdrawn at the start, so the same backups cannot be queued twice. The log
        // is not reset, so the restore's lines follow the clean-up's under a heading.
        OfferUndo(false);
        run_error_.clear();
        OnCleanInfo("—— 撤销本次清除 ——");
        return;
    }
    // What came back is installed again: the software page's marks and list are read anew.
    form_.software.RefreshAfterCleanup();
    if (!run_error_.empty()) {
        const std::string message = "撤销未能全部完成,执行中发生错误: " + run_error_;
        run_error_.clear();
        ShowError(form_.Handle(), message.c_str());
    } else if (restore_counts_.not_restored == 0) {
        const std::string message = "本次清除已撤销: 已恢复 " + std::to_string(restore_counts_.restored) + " 项.";
        ShowInformation(form_.Handle(), message.c_str());
    } else {
        const std::string message = "撤销未能全部完成: 已恢复 " + std::to_string(restore_counts_.restored) +
                                    " 项, 未恢复 " + std::to_string(restore_counts_.not_restored) +
                                    " 项(已存在或无法恢复).\n请查看日志中的各项说明.";
        ShowWarning(form_.Handle(), message.c_str());
    }
}

// The software page only: nothing starts from here, so it is safe while the clean-up runs.
void CleanPage::RBN_QX_SelSoftwareUninstallC_BackClick() { form_.software.ShowPair(); }

bool CleanPage::OnClick(int id) {
    // Ids not on this page return false, so the caller can route them elsewhere.
    if (id == ID_RBN_QX_SelSoftwareUninstallC_Back)
        RBN_QX_SelSoftwareUninstallC_BackClick();
    else if (id == ID_RBN_QX_SelSoftwareUninstallC_Undo)
        RBN_QX_SelSoftwareUninstallC_UndoClick();
    else
        return false;
    return true;
}
