/*
 * Keeps the installed-programs list view. The machine's registrations are read off the window's
 * thread, shown as callback rows, and ticked programs are tracked by id in ticked_. Read starts a
 * read, and OnRead takes its result when the posted message arrives. ShowRows rebuilds the rows
 * from programs_, filtered by the search and sorted by sort_order_. OnNotify answers cell requests
 * and keeps ticked_ in step with the check boxes; showing_rows_ stops that while the code sets
 * checks itself. Chosen returns the ticked ids in row order.
 */
#include "installed_list.h"

#include <commctrl.h>

#include "catalogue_keys.h"
#include "category_files.h"
#include "installed_view.h"
#include "ui_kit.h"

namespace {

struct ColumnSpec {
    const char* title;
    int width;
    int format;
};

// Column widths are in pixels; the size and the right-aligned "大小" column come from this table.
const ColumnSpec kColumns[kInstalledColumns] = {
    {"软件名称", 170, LVCFMT_LEFT}, {"发行者", 100, LVCFMT_LEFT},  {"版本", 56, LVCFMT_LEFT},
    {"安装目录", 172, LVCFMT_LEFT}, {"大小", 60, LVCFMT_RIGHT},   {"安装日期", 72, LVCFMT_CENTER},
    {"安装类型", 80, LVCFMT_LEFT},  {"特征库", 54, LVCFMT_CENTER},
};

// The catalogue types, in the order the console gives them keys.
const char* const kCatalogueTypes[] = {"MW", "SW", "NM"};

// What the list shows: every registration that is no system component or update, with the key
// of each program the database's catalogues know.
InstalledPrograms ReadListedPrograms(const std::string& work_folder) {
    InstalledPrograms programs = ReadInstalledPrograms();
    for (const char* type : kCatalogueTypes) {
        StringList catalogue;
        // A catalogue that fails to load adds no keys; the other catalogues still do.
        if (LoadSoftwareList(work_folder, type, "All", catalogue, "All"))
            AddCatalogueKeys(programs, work_folder, type, catalogue);
    }
    InstalledPrograms listed;
    for (InstalledProgram& program : programs)
        if (!program.hidden) listed.push_back(std::move(program));
    return listed;
}

}  // namespace

void InstalledList::Create(HWND page, int id, int x, int y, int width, int height) {
    id_ = id;
    list_ = CreateControl(page, {id, WC_LISTVIEWA, "", x, y, width, height,
                                 LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE});
    ShowWindow(list_, SW_HIDE);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (const ColumnSpec& column : kColumns) AddListColumn(list_, column.title, column.width, column.format);
}

void InstalledList::Read(HWND window, UINT message, const std::string& work_folder) {
    reads_.Forget();
    if (!reads_.Start(window, message, [work_folder] { return ReadListedPrograms(work_folder); })) {
        // No thread to be had: read here, the window waits this once.
        programs_ = ReadListedPrograms(work_folder);
        // The message is posted with wparam 0, which OnRead takes to mean programs_ is already
        // filled.
        PostMessageA(window, message, 0, 0);
    }
}

void InstalledList::OnRead(WPARAM read, const std::string& search) {
    // A non-zero read is taken into programs_; if Take refuses it, nothing changes.
    if (read != 0 && !reads_.Take(read, programs_)) return;
    // A program that is no longer registered loses its tick.
    std::set<std::string> still_ticked;
    for (const std::string& id : ticked_)
        if (Program(id)) still_ticked.insert(id);
    ticked_.swap(still_ticked);
    ShowRows(search);
}

const InstalledProgram* InstalledList::ProgramOfRow(int row) const {
    const LPARAM index = row < 0 ? -1 : ListRowData(list_, row);
    return index >= 0 && static_cast<size_t>(index) < programs_.size() ? &programs_[static_cast<size_t>(index)]
                                                                       : nullptr;
}

void InstalledList::ShowRows(const std::string& search) {
    const InstalledProgram* selected = ProgramOfRow(FirstSelectedListRow(list_));
    const std::string selected_id = selected ? selected->id : "";
    const std::vector<const InstalledProgram*> shown = ShownPrograms(programs_, search, sort_order_);
    // Set so that the item-changed notifications caused by the rebuild are not taken as the user's
    // ticks.
    showing_rows_ = true;
    SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    ClearList(list_);
    // The item count is set beforehand, so the rows are added without repeated growth.
    SendMessageA(list_, LVM_SETITEMCOUNT, shown.size(), LVSICF_NOINVALIDATEALL);
    int selected_row = -1;
    // A program the search hides loses its tick: what "下一步" takes is always in sight.
    std::set<std::string> ticked_shown;
    for (const InstalledProgram* program : shown) {
        // The row data is the program's index in programs_, found by pointer difference, since
        // shown points into programs_.
        const int row = AppendCallbackRow(list_, program - programs_.data());
        if (ticked_.count(program->id)) {
            SetListRowChecked(list_, row, true);
            ticked_shown.insert(program->id);
        }
        // Rows are rebuilt, so the selection is found again by program id.
        if (program->id == selected_id) {
            SelectListRow(list_, row, true);
            selected_row = row;
        }
    }
    // Ticks of programs the search hid are dropped here. For example, with A and B ticked and only
    // A shown, ticked_ becomes {A}.
    ticked_.swap(ticked_shown);
    SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
    showing_rows_ = false;
    // Brought into view only after redraw is back on.
    if (selected_row >= 0) ListView_EnsureVisible(list_, selected_row, FALSE);
}

bool InstalledList::OnNotify(const NMHDR& header, LRESULT& result, const std::string& search) {
    if (header.idFrom != static_cast<UINT_PTR>(id_)) return false;
    const auto cell = [this](LPARAM index, int column) {
        return index >= 0 && static_cast<size_t>(index) < programs_.size()
                   ? InstalledCell(programs_[static_cast<size_t>(index)], column)
                   : std::string();
    };
    if (AnswerCellRequest(header, cell, result)) return true;
    switch (header.code) {
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // A tick change is a change in the state-image bits; selection and focus changes are
            // ignored.
            const bool tick_changed = (change.uChanged & LVIF_STATE) &&
                                      ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK);
            const InstalledProgram* program = ProgramOfRow(change.iItem);
            if (showing_rows_ || !tick_changed || !program) break;
            if (IsListRowChecked(list_, change.iItem))
                ticked_.insert(program->id);
            else
                ticked_.erase(program->id);
            break;
        }
        case LVN_COLUMNCLICK:
            sort_order_.ClickOn(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
            ShowSortArrow(list_, sort_order_);
            ShowRows(search);
            break;
        case NM_DBLCLK: {
            // A double click ticks the program, as a click on its box does.
            const int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
            // Setting the check sends an item-changed notification, which adds the program to
            // ticked_.
            if (row >= 0) SetListRowChecked(list_, row, true);
            break;
        }
        default:
            break;
    }
    return true;
}

std::vector<std::string> InstalledList::Chosen() {
    // With nothing ticked, the selected row is ticked, and through its notification it joins
    // ticked_ before the ids are collected.
    if (ticked_.empty()) {
        const int selected = FirstSelectedListRow(list_);
        if (selected >= 0) SetListRowChecked(list_, selected, true);
    }
    std::vector<std::string> ids;
    for (int row = 0; row < ListRowCount(list_); ++row) {
        const InstalledProgram* program = ProgramOfRow(row);
        if (program && ticked_.count(program->id)) ids.push_back(program->id);
    }
    return ids;
}

void InstalledList::ClearTicks() {
    ticked_.clear();
    // ticked_ is already empty; the flag keeps the unchecking from being handled row by row.
    showing_rows_ = true;
    for (int row = 0; row < ListRowCount(list_); ++row) SetListRowChecked(list_, row, false);
    showing_rows_ = false;
}
