/*
 * Fills a list view whose rows carry only catalogue line numbers and draws each cell's text on
 * request. FillCatalogueRows lists the shown entries, ticking and selecting the rows whose lines
 * match. AnswerCatalogueNotice answers the list's text requests from the full entries vector,
 * indexed by line. The lines passed to the fill must therefore index that same vector.
 */
#include "catalogue_rows.h"

#include "ui_kit.h"

// Reports whether the checked line was among those shown and which row holds the selected line.
// selected_row keeps its default when that line is not shown.
CatalogueRows FillCatalogueRows(HWND list, const std::vector<const CatalogueEntry*>& shown, int checked_line,
                                int selected_line) {
    CatalogueRows rows;
    // Drawing is off while rows are added and turned back on afterwards, with one full repaint
    // instead of one per row.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    ClearList(list);
    // Room for every row at once rather than grown row by row.
    SendMessageA(list, LVM_SETITEMCOUNT, shown.size(), LVSICF_NOINVALIDATEALL);
    for (const CatalogueEntry* entry : shown) {
        const bool checked = entry->line == checked_line;
        // The row holds the entry's line number, not its text.
        const int row = AppendCallbackRow(list, entry->line);
        if (checked) {
            SetListRowChecked(list, row, true);
            rows.checked_shown = true;
        }
        if (entry->line == selected_line) {
            SelectListRow(list, row, true);
            rows.selected_row = row;
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    return rows;
}

bool AnswerCatalogueNotice(const NMHDR& header, const std::vector<CatalogueEntry>& entries, LRESULT& result) {
    return AnswerCellRequest(
        header,
        [&](LPARAM line, int column) {
            // A line outside entries gives an empty cell rather than reading past the vector.
            return line >= 0 && static_cast<std::size_t>(line) < entries.size()
                       ? entries[static_cast<std::size_t>(line)].Cell(column)
                       : std::string();
        },
        result);
}
