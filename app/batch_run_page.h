// The batch page: the own uninstallers of the installed programs ticked on the software page,
// run one after another with each program's outcome in its row, then the scan for what they
// left; "下一步" leads to the leftover report.
#pragma once

#include <string>
#include <vector>

#include "batch_workers.h"
#include "wizard_page.h"

class BatchRunPage : public WizardPage {
public:
    using WizardPage::WizardPage;
    void Create(HWND middle_host, HWND button_host) override;
    bool OnClick(int id) override;

    // Starts the run over the programs as the software page lists them and shows this page.
    void Start(const std::vector<InstalledProgram>& programs, bool quiet);
    // What the run found and did; read by the report and the clean-up once the run has ended.
    BatchRun& Run() { return run_; }

    // The worker's callbacks, on the window's thread.
    void OnProgramStarted(int program);
    void OnProgramEnded(int program);
    void OnBatchStep(int step, const std::string& text);
    void OnBatchRunState(int state);
    void OnBatchError(const std::string& message);
    bool AskForce(const std::string& question);

private:
    void SetResult(int program, const std::string& text);
    void RBN_QX_Batch_NextClick();
    void RBN_QX_Batch_BackClick();

    HWND RL_QX_MTip_Batch_Wait = nullptr;
    HWND RPB_QX_Batch_Step = nullptr;
    HWND RLV_QX_Batch_Programs = nullptr;
    BatchRun run_;
    int ended_ = 0;  // own uninstallers that have ended
    std::string run_error_;
};
