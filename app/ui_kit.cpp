/*
 * Wraps the Win32 calls the window's pages use: controls are made from spec tables and all get the
 * shared default font, list views are filled either with stored text or with callback rows whose
 * text comes through AnswerCellRequest, and combo boxes, message boxes and progress bars get
 * one-call helpers. The fonts are created on the first GetFont call and shared by every control
 * for the rest of the process. Framing controls are pushed to the bottom of their siblings and
 * subclassed so that their inside is painted white.
 */
#include "ui_kit.h"

#include <climits>

namespace {

// A negative height asks for the character height rather than the cell height; the variants share
// one face and differ only in size, weight and underline.
HFONT MakeFont(int height, int weight, bool underline) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

// Carries the wanted id into FindById and the match back out; found stays null when no descendant
// has that id.
struct FindContext {
    int id;
    HWND found;
};

// Installed by PaintInsideWhite: it fills the whole client area white and returns TRUE, so the
// default handler does not erase it again; every other message goes on down the subclass chain.
LRESULT CALLBACK EraseInsideWhite(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        RECT inside;
        GetClientRect(window, &inside);
        FillRect(reinterpret_cast<HDC>(wparam), &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return TRUE;
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

// Returning FALSE ends the enumeration at the first matching child in enumeration order, so with
// duplicate ids only that one is reported.
BOOL CALLBACK FindById(HWND child, LPARAM context) {
    auto* find = reinterpret_cast<FindContext*>(context);
    if (GetDlgCtrlID(child) != find->id) return TRUE;
    find->found = child;
    return FALSE;
}

}  // namespace

// The id travels in the HMENU argument, as child windows require, and the font is set at once, so
// every control made here starts with the default font.
HWND CreateControl(HWND parent, const ControlSpec& control_spec) {
    HWND control = CreateWindowExA(control_spec.ex_style, control_spec.window_class, control_spec.text, WS_CHILD | WS_VISIBLE | control_spec.style,
                                   control_spec.x, control_spec.y, control_spec.width, control_spec.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_spec.id)), GetModuleHandleA(nullptr),
                                   nullptr);
    SetFont(control, FontKind::kDefault);
    return control;
}

// The handles are not kept; callers look controls up by id afterwards.
void CreateControls(HWND parent, const ControlSpec* specs, size_t count) {
    for (size_t i = 0; i < count; ++i) CreateControl(parent, specs[i]);
}

// EnumChildWindows also visits grandchildren, so controls on nested panels are found; the result
// is null when nothing matches.
HWND FindControl(HWND window, int id) {
    FindContext find{id, nullptr};
    EnumChildWindows(window, FindById, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// The array's order must match FontKind, whose value indexes it: kDefault (0) is 11 pixels normal,
// kTitle13 (3) is 13 pixels bold. Being a function-local static, it is built once, on first call,
// and never deleted.
HFONT GetFont(FontKind kind) {
    static const HFONT fonts[] = {MakeFont(-11, FW_NORMAL, false), MakeFont(-11, FW_BOLD, false),
                                  MakeFont(-11, FW_BOLD, true), MakeFont(-13, FW_BOLD, false),
                                  MakeFont(-12, FW_BOLD, false)};
    return fonts[static_cast<int>(kind)];
}

void SetFont(HWND control, FontKind kind) {
    // TRUE as lParam makes the control redraw with the new font at once.
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(kind)), TRUE);
}

void ShowInformation(HWND owner, const char* text) { MessageBoxA(owner, text, "Kestrune", MB_OK | MB_ICONINFORMATION); }

void ShowError(HWND owner, const char* text) { MessageBoxA(owner, text, "Kestrune", MB_OK | MB_ICONERROR); }

void ShowWarning(HWND owner, const char* text) { MessageBoxA(owner, text, "Kestrune", MB_OK | MB_ICONWARNING); }

bool AskYesNo(HWND owner, const char* text) {
    return MessageBoxA(owner, text, "Kestrune", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string WindowText(HWND window) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    // The buffer has room for the terminator; it is then cut to the count GetWindowTextA actually
    // copied, which can be below the length first reported, so no zeros trail.
    text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

void AddListColumn(HWND list, const char* title, int width, int format) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<char*>(title);
    // The new column's index is the header's current count, so columns appear in the order of the
    // calls.
    const int index = Header_GetItemCount(ListView_GetHeader(list));
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

int AppendListRow(HWND list, const std::string& caption, const std::vector<std::string>& cells, bool checked,
                  LPARAM data) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = INT_MAX;  // past the end: appended
    item.pszText = const_cast<char*>(caption.c_str());
    item.lParam = data;
    // Only the caption goes in with the insert; each cell is then set on the returned row,
    // cells[0] going to sub-item 1.
    const int row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t column = 0; column < cells.size(); ++column) {
        LVITEMA cell = {};
        cell.iSubItem = static_cast<int>(column + 1);
        cell.pszText = const_cast<char*>(cells[column].c_str());
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    }
    if (checked) SetListRowChecked(list, row, true);
    return row;
}

LPARAM ListRowData(HWND list, int row) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // -1 when the list cannot return the row, for example a row out of range.
    return SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam : -1;
}

int ListRowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string ListCellText(HWND list, int row, int column) {
    // The list reports how much it copied, not how long the text is: grow until it fits.
    for (int capacity = 512;; capacity *= 2) {
        std::string buffer(static_cast<size_t>(capacity), '\0');
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = &buffer[0];
        item.cchTextMax = capacity;
        const int length =
            static_cast<int>(SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // A copy that fills the buffer up to capacity-1 may have been cut, so the capacity doubles
        // and the read repeats, up to 1<<20, where whatever came back is returned. Example: a
        // 700-character cell copies 511 into 512, which is not below 511, so it is read again into
        // 1024 and returned whole.
        if (length < capacity - 1 || capacity >= 1 << 20) return buffer.substr(0, static_cast<size_t>(length));
    }
}

bool IsListRowChecked(HWND list, int row) { return ListView_GetCheckState(list, row) != 0; }

void SetListRowChecked(HWND list, int row, bool checked) { ListView_SetCheckState(list, row, checked); }

bool IsListRowSelected(HWND list, int row) { return ListView_GetItemState(list, row, LVIS_SELECTED) != 0; }

void SelectListRow(HWND list, int row, bool selected) {
    // Selection and focus are set or cleared together; other rows keep their state.
    ListView_SetItemState(list, row, selected ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED);
}

// Starting at -1 includes row 0; -1 comes back when no row is selected.
int FirstSelectedListRow(HWND list) { return ListView_GetNextItem(list, -1, LVNI_SELECTED); }

void ClearList(HWND list) { ListView_DeleteAllItems(list); }

int AppendCallbackRow(HWND list, LPARAM data) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = INT_MAX;  // past the end: appended
    // The callback marker makes the list ask for the text each time it draws the row, so the owner
    // must answer LVN_GETDISPINFOA through AnswerCellRequest; the lParam is the key it gets back.
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.lParam = data;
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

bool AnswerCellRequest(const NMHDR& header, const CellText& cell, LRESULT& result) {
    if (header.code == LVN_DELETEALLITEMS) {
        result = TRUE;  // the rows keep nothing to free
        return true;
    }
    if (header.code != LVN_GETDISPINFOA) return false;
    result = 0;
    // The answer is written into the notice's own item, hence the cast away from const.
    LVITEMA& item = const_cast<NMLVDISPINFOA&>(reinterpret_cast<const NMLVDISPINFOA&>(header)).item;
    // A request that wants no text or gives no room is still reported as handled, with nothing
    // written.
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return true;
    // lstrcpynA copies at most cchTextMax-1 characters plus the terminator, so a long cell is cut
    // to the list's buffer.
    lstrcpynA(item.pszText, cell(item.lParam, item.iSubItem).c_str(), item.cchTextMax);
    return true;
}

void FillCombo(HWND combo, const std::vector<std::string>& texts) {
    // Emptied first, so a refill replaces the entries and leaves nothing selected.
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int ComboSelection(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

void SetComboSelection(HWND combo, int index) { SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

std::string ComboText(HWND combo) {
    const int index = ComboSelection(combo);
    // No selection gives an empty string rather than a failure.
    if (index < 0) return "";
    std::string text(static_cast<size_t>(SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    // Drops the terminator the buffer was sized for.
    text.resize(text.size() - 1);
    return text;
}

void PaintInsideWhite(HWND framing_control) {
    // Beneath its siblings in z-order, the frame is painted first and the controls inside draw
    // over its white fill; with the same procedure and id, a repeat call does not add a second
    // subclass.
    SetWindowPos(framing_control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowSubclass(framing_control, EraseInsideWhite, 1, 0);
}

void SetProgressParts(HWND bar, int total, int done) {
    // The range is 0 to total and the position is absolute: total 10 and done 3 fill three tenths
    // of the bar.
    SendMessageA(bar, PBM_SETRANGE32, 0, total);
    SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(done), 0);
}
