// The leftover report: what the batch's scan found, grouped by program under a heading row, each
// item with its kind, confidence (高/中/低), the reason it is taken for the program's, and
// the item itself. Items of high confidence start ticked; items the safety rules refuse are
// shown marked and cannot be ticked. "执行清除" removes the ticked ones.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <set>
#include <string>
#include <vector>

#include "batch_workers.h"
#include "wizard_page.h"

class LeftoverReportPage : public WizardPage {
public:
    using WizardPage::WizardPage;
    void Create(HWND middle_host, HWND button_host) override;
    bool OnClick(int id) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;

    // The rows of the run's finds, replacing any before.
    void Fill(const BatchRun& run);
    // No rows: the finds were dealt with.
    void Clear();
    // Leaving the report while it lists finds drops them: "返回" and the banner's links ask
    // first. True when the report is not shown, lists nothing, or the user agrees.
    bool ConfirmLeaving();

private:
    // A row: a program's heading (item and find -1), one of its signature finds or one of its
    // leftovers.
    struct Row {
        int program;
        int item;
        int find = -1;
    };
    const Row* RowOf(int row) const;
    const Leftover* LeftoverOfRow(int row) const;
    const KnownFind* FindOfRow(int row) const;
    // The signature analysis of a program of run_->found; nullptr when the database does not know it.
    const KnownProgramAnalysis* SignaturesOf(int program) const;
    bool Tickable(int row) const;
    // The ticked signature finds and leftovers, each by its kind and item.
    std::set<std::string> TickedKeys() const;
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw) const;

    void RBN_QX_Leftovers_CleanClick();
    void RBN_QX_Leftovers_BackClick();

    HWND RLV_QX_Leftovers = nullptr;
    const BatchRun* run_ = nullptr;
    std::vector<Row> rows_;  // by the row's lParam
    bool filling_ = false;   // the rows are being made: their ticks are set, not changed
};
