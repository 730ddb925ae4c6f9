// The clean page: the running clean-up's step, progress and one line per action, and the
// window's clean-up callbacks; for the signature clean-up and for the removal of a batch's
// leftovers alike, each offering to undo what it removed.
#pragma once

#include <string>

#include "backup_restore.h"
#include "batch_workers.h"
#include "splitters.h"
#include "wizard_page.h"

class CleanPage : public WizardPage {
public:
    using WizardPage::WizardPage;
    void Create(HWND middle_host, HWND button_host) override;
    bool OnClick(int id) override;

    // Starts the clean-up worker over the engine's work lists and shows this page.
    void StartCleanup();
    void OnCleanInfo(const std::string& line);
    void OnCleanStep(int step, const std::string& text);
    void OnCleanRunState(int state);
    void OnCleanError(const std::string& message);
    void OnRestoreRunState(int state);

    // Starts removing the signature finds that chosen_finds takes and the leftovers of run.found
    // that chosen takes, and shows this page.
    void StartBatchCleanup(BatchRun& run, KnownFindChoice chosen_finds, LeftoverChoice chosen);
    // A line of the batch's removal: each program's lines follow a line naming it.
    void OnBatchLog(int program, const std::string& line);
    void OnBatchCleanRunState(int state);

private:
    void RBN_QX_SelSoftwareUninstallC_BackClick();
    // Puts back, after a confirmation, what the last clean-up removed, from its backup.
    void RBN_QX_SelSoftwareUninstallC_UndoClick();
    // The undo button is offered after a clean-up that kept copies, until they are put back.
    void OfferUndo(bool offered);
    // A run begins: no undo offered, progress and log emptied.
    void BeginRun();
    // The outcome of a clean-up that ended, told the user; everything removed: true.
    bool TellOutcome(int removed, int not_removed, int scheduled);

    HWND RL_QX_MTip_SelSoftwareUninstallC_Wait = nullptr;
    HWND RPB_QX_SelSoftwareUninstallC_Step = nullptr;
    HWND RLB_QX_SelSoftwareUninstallC_CleanInfo = nullptr;
    HWND RBN_QX_SelSoftwareUninstallC_Undo = nullptr;
    std::string run_error_;
    StringList undo_folders_;  // the backups the undo button restores
    BatchRun* batch_ = nullptr;  // the batch whose leftovers are being removed
    int logged_program_ = -1;  // the program the batch's last log line named
    RestoreCounts restore_counts_;
};
