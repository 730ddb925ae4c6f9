// The software page's list of the programs this machine registers (hidden ones left out), each
// with the database's key when the database knows it. The registrations are read on a thread of
// their own; the rows are searched and sorted as the catalogue's are, and any number of them
// may be ticked.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "background_reads.h"
#include "installed_programs.h"
#include "list_sort.h"

class InstalledList {
public:
    // The list view at its place on the page, hidden.
    void Create(HWND page, int id, int x, int y, int width, int height);
    HWND Handle() const { return list_; }
    int Id() const { return id_; }

    // Starts reading the registrations, with the catalogue keys from the database unpacked in
    // work_folder; when done, message is posted to window (OnRead). The list keeps what it
    // shows until then.
    void Read(HWND window, UINT message, const std::string& work_folder);
    // A read has ended: the latest one's programs are shown, those still registered keeping
    // their ticks. search: the page's search text.
    void OnRead(WPARAM read, const std::string& search);
    // Returns once no read runs (they read the working folder).
    void Wait() { reads_.Wait(); }

    // The rows of the programs the search lets through, in the sort order, with their ticks.
    void ShowRows(const std::string& search);
    // The list's notifications: cells, ticks given or taken, header clicks. True when handled.
    bool OnNotify(const NMHDR& header, LRESULT& result, const std::string& search);
    // The ticked programs' ids, in the order of the rows; the selected row ticked when none is.
    std::vector<std::string> Chosen();
    // The program registered under id, as last read; nullptr when it is not listed.
    const InstalledProgram* Program(const std::string& id) const { return FindInstalledProgram(programs_, id); }
    void ClearTicks();

private:
    const InstalledProgram* ProgramOfRow(int row) const;

    HWND list_ = nullptr;
    int id_ = 0;
    InstalledPrograms programs_;
    std::set<std::string> ticked_;  // by id
    SortOrder sort_order_;
    bool showing_rows_ = false;  // the rows are being replaced: their changes are no user's
    BackgroundReads<InstalledPrograms> reads_;
};
