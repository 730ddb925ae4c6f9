/*
 * Runs the software page, where a program to uninstall is chosen either from the engine's
 * catalogue or from the machine's installed programs, switched by the type combo. The filter
 * combos set the engine's SoftwareType, SoftwareSubType and SoftwareOS. RefillList has the engine
 * list the catalogue into entries_, and ShowRows puts the searched and sorted entries into the
 * list view, with each row's lParam holding its entry's line. Two readers report the installed
 * marks and the installed programs to the form's window as WM_KESTRUNE_MARKS and
 * WM_KESTRUNE_INSTALLED. The catalogue's tick is tracked as a single line in FCheckedLine, and
 * "下一步" hands that line to the engine to find its install paths.
 */
#include "software_page.h"

#include "catalogue_rows.h"
#include "category_files.h"
#include "control_ids.h"
#include "installed_marks.h"
#include "machine_views.h"
#include "main_window.h"
#include "resource_ids.h"
#include "software_filters.h"
#include "styled_controls.h"
#include "ui_kit.h"

namespace {

const char kDetail[] =
    "       本软件采用软件安装信息特征识别技术,分析本地安装软件的所有安装信息,以帮助用户清理删除各种大型软件,"
    "顽固软件以及流氓软件,省去复杂繁琐的删除操作.";
const char kSubmitTip[] =
    "提示:如果您在左边找不到要卸载的软件,可以选择[提交软件]功能,通知我们为该款软件提供清理删除的最佳卸载方案."
    "也可选择[更新特征库]自动获取最新的软件卸载数据.";

}  // namespace

void SoftwarePage::Create(HWND middle_host, HWND button_host) {
    CreatePanels(middle_host, button_host);
    // For a CBS_DROPDOWNLIST combo the height given below (300, 400) is the height of its open
    // drop-down, not of the closed box.
    const DWORD drop_down = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // The quiet check box takes the sub-type combo's place (x 367). ShowInstalledControls shows
    // only one of the two at a time.
    CreateControls(page_, {
        ControlSpec{ID_RL_QX_MTip_SelSoftware, WC_STATICA, "从软件列表中选择您需要删除的软件:", 9, 9, 228, 13},
        ControlSpec{ID_RCB_QX_SelSoftwareType, WC_COMBOBOXA, "", 241, 5, 112, 300, drop_down},
        ControlSpec{ID_Plus_Label_1, WC_STATICA, "+", 356, 8, 9, 13},
        ControlSpec{ID_RCB_QX_SelSoftwareSubType, WC_COMBOBOXA, "", 367, 5, 127, 400, drop_down},
        ControlSpec{ID_Plus_Label_2, WC_STATICA, "+", 497, 8, 9, 13},
        ControlSpec{ID_RCB_QX_SelSoftwareOS, WC_COMBOBOXA, "", 508, 5, 76, 300, drop_down},
        ControlSpec{ID_RCK_QX_SelInstalledQuiet, WC_BUTTONA, "静默卸载", 367, 7, 90, 17,
                    BS_AUTOCHECKBOX | WS_TABSTOP},
        ControlSpec{ID_RL_QX_SelSoftwareSearch, WC_STATICA, "搜索:", 590, 8, 30, 13},
        ControlSpec{ID_RE_QX_SelSoftwareSearch, WC_EDITA, "", 622, 5, 173, 21, ES_AUTOHSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE},
        ControlSpec{ID_RLV_QX_SelSoftWarelist, WC_LISTVIEWA, "", 8, 32, 550, 374,
                    LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE},
    });
    SetFont(GetDlgItem(page_, ID_Plus_Label_1), FontKind::kBold);
    SetFont(GetDlgItem(page_, ID_Plus_Label_2), FontKind::kBold);
    RCB_QX_SelSoftwareType = GetDlgItem(page_, ID_RCB_QX_SelSoftwareType);
    RCB_QX_SelSoftwareSubType = GetDlgItem(page_, ID_RCB_QX_SelSoftwareSubType);
    RCB_QX_SelSoftwareOS = GetDlgItem(page_, ID_RCB_QX_SelSoftwareOS);
    RE_QX_SelSoftwareSearch = GetDlgItem(page_, ID_RE_QX_SelSoftwareSearch);
    RLV_QX_SelSoftWarelist = GetDlgItem(page_, ID_RLV_QX_SelSoftWarelist);
    RCK_QX_SelInstalledQuiet = GetDlgItem(page_, ID_RCK_QX_SelInstalledQuiet);
    // The check boxes give each row the tick that RLV_QX_SelSoftWarelistChange keeps to one line.
    // Full-row select lets a click anywhere on a row select it.
    ListView_SetExtendedListViewStyle(RLV_QX_SelSoftWarelist,
                                      LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    AddListColumn(RLV_QX_SelSoftWarelist, "索引", 50);
    AddListColumn(RLV_QX_SelSoftWarelist, "软件名称", 244);
    AddListColumn(RLV_QX_SelSoftWarelist, "操作系统版本", 100, LVCFMT_CENTER);
    AddListColumn(RLV_QX_SelSoftWarelist, "32位/64位", 78, LVCFMT_CENTER);
    AddListColumn(RLV_QX_SelSoftWarelist, "状态", 56, LVCFMT_CENTER);
    // The installed programs take the width of the list and the side panel.
    installed_.Create(page_, ID_RLV_QX_SelInstalledList, 8, 32, 787, 374);

    // The side panel: welcome, picture, what the program does and where to go when a program is missing.
    side_frame_ = CreateControl(page_, {0, WC_STATICA, "", 572, 32, 223, 372, SS_ETCHEDFRAME});
    PaintInsideWhite(side_frame_);
    CreateControls(page_, {
        ControlSpec{ID_RL_QX_MTip_WelcomeUse, WC_STATICA, "欢迎使用Kestrune", 583, 44, 200, 18},
        ControlSpec{ID_Side_Picture, WC_STATICA, "", 583, 80, 198, 159, SS_BITMAP},
        ControlSpec{ID_RL_QX_MTip_SoftwareDetail, WC_STATICA, kDetail, 580, 250, 208, 80},
        ControlSpec{ID_RL_QX_MTip_SubmitSoftware, WC_STATICA, kSubmitTip, 580, 332, 208, 68},
    });
    SetFont(GetDlgItem(page_, ID_RL_QX_MTip_WelcomeUse), FontKind::kTitle13);
    // The side picture is a bitmap from the program's own resources, set on the SS_BITMAP static.
    SendDlgItemMessageA(page_, ID_Side_Picture, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(LoadImageA(GetModuleHandleA(nullptr),
                                                            MAKEINTRESOURCEA(IDB_SIDE_PICTURE), IMAGE_BITMAP, 0, 0, 0)));

    // The bar buttons are placed from the right edge leftwards by their x positions. "更新特征库" gets
    // a wider width of 83.
    CreateBarButton(buttons_, ID_RBN_QX_SelSoftware_Next, "下一步", 695);
    CreateBarButton(buttons_, ID_RBN_QX_SelSoftware_Submit, "提交软件", 612);
    CreateBarButton(buttons_, ID_RBN_QX_SelSoftware_Update, "更新特征库", 521, 83);
    // The page starts on the catalogue view. Until FillFilters puts a type in the combo, ValueOf
    // returns "" and ShowingInstalled is false.
    ShowInstalledControls(false);
}

bool SoftwarePage::ShowingInstalled() const { return SelectedTypeCode() == kInstalledType; }

void SoftwarePage::ShowInstalledControls(bool installed) {
    const int catalogue_only[] = {ID_RCB_QX_SelSoftwareSubType, ID_RCB_QX_SelSoftwareOS,   ID_Plus_Label_1,
                                  ID_Plus_Label_2,              ID_RLV_QX_SelSoftWarelist, ID_RL_QX_MTip_WelcomeUse,
                                  ID_Side_Picture,              ID_RL_QX_MTip_SoftwareDetail,
                                  ID_RL_QX_MTip_SubmitSoftware};
    for (const int id : catalogue_only) ShowWindow(GetDlgItem(page_, id), installed ? SW_HIDE : SW_SHOW);
    ShowWindow(side_frame_, installed ? SW_HIDE : SW_SHOW);
    ShowWindow(installed_.Handle(), installed ? SW_SHOW : SW_HIDE);
    ShowWindow(RCK_QX_SelInstalledQuiet, installed ? SW_SHOW : SW_HIDE);
}

void SoftwarePage::StopReadingMarks() {
    marks_reader_.Wait();
    installed_.Wait();
}

void SoftwarePage::RefreshInstalled() {
    // Does nothing unless the installed type is chosen. The read is addressed to the form's window
    // as WM_KESTRUNE_INSTALLED, and it runs in the engine's WorkDir.
    if (ShowingInstalled()) installed_.Read(form_.Handle(), WM_KESTRUNE_INSTALLED, form_.Engine().WorkDir);
}

// The programs read are shown already filtered by the search box's current text.
void SoftwarePage::OnInstalledProgramsRead(WPARAM read) { installed_.OnRead(read, WindowText(RE_QX_SelSoftwareSearch)); }

bool SoftwarePage::LabelColour(int id, COLORREF& colour) {
    // Only these two side-panel labels are drawn blue. Every other label keeps the default colour.
    if (id != ID_RL_QX_MTip_WelcomeUse && id != ID_RL_QX_MTip_SubmitSoftware) return false;
    colour = kBlue;
    return true;
}

// Index 0 of each table is selected, so type 常规软件, sub-type All and OS All are in force until the
// user picks another.
void SoftwarePage::FillFilters() {
    FillCombo(RCB_QX_SelSoftwareType, ShownTexts(kSoftwareTypes));
    SetComboSelection(RCB_QX_SelSoftwareType, 0);
    FillCombo(RCB_QX_SelSoftwareSubType, ShownTexts(kSoftwareSubTypes));
    SetComboSelection(RCB_QX_SelSoftwareSubType, 0);
    FillCombo(RCB_QX_SelSoftwareOS, ShownTexts(kSoftwareSystems));
    SetComboSelection(RCB_QX_SelSoftwareOS, 0);
}

std::string SoftwarePage::SelectedTypeCode() const { return ValueOf(RCB_QX_SelSoftwareType, kSoftwareTypes); }
std::string SoftwarePage::SelectedSubType() const { return ValueOf(RCB_QX_SelSoftwareSubType, kSoftwareSubTypes); }
std::string SoftwarePage::SelectedOs() const { return ValueOf(RCB_QX_SelSoftwareOS, kSoftwareSystems); }

void SoftwarePage::ListCatalogue() {
    TQX& engine = form_.Engine();
    // While the installed programs are shown the catalogue keeps its type for their return.
    if (!ShowingInstalled()) engine.SoftwareType = SelectedTypeCode();
    engine.SoftwareSubType = SelectedSubType();
    engine.SoftwareOS = SelectedOs();
    RefillList();
    RefreshInstalled();  // a new database may know other programs
}

// The engine's cache of the type is dropped and listed anew through slot 1; nothing is ticked
// afterwards, since line n may now name another program.
void SoftwarePage::RefillList() {
    // Old entries go first, so that OnSoftwareItem numbers the new listing's lines from 0.
    entries_.clear();
    FCheckedLine = -1;
    if (database_available_) {
        TQX& engine = form_.Engine();
        engine.ClearSoftwareList(engine.SoftwareType);
        engine.ListSoftware(engine.SoftwareType, engine.SoftwareSubType, engine.SoftwareOS);
    }
    ShowRows();
    // With no database there is nothing to mark, so any read still pending is dropped.
    if (database_available_)
        ReadInstalledMarks();
    else
        marks_reader_.Forget();
}

void SoftwarePage::OnSoftwareItem(const std::string& line) {
    // A line's number is its place in entries_: the first line gets 0, the next 1. LineOfRow reads
    // this number back from a row's lParam.
    entries_.push_back(EntryOfLine(static_cast<int>(entries_.size()), line));
}

void SoftwarePage::ReadInstalledMarks() {
    TQX& engine = form_.Engine();
    const StringList* catalogue = engine.SoftwareListOf(engine.SoftwareType);
    // Whatever an earlier read finds belongs to a listing no longer shown.
    marks_reader_.Forget();
    // No listing is held for the type, so no marks are read.
    if (!catalogue) return;
    // When Start declines, InstalledMarksOf works out the marks at once, and they are shown
    // without waiting for a message.
    if (!marks_reader_.Start(form_.Handle(), WM_KESTRUNE_MARKS, engine.WorkDir, engine.SoftwareType, *catalogue,
                             MachineView()))
        ShowInstalledMarks(InstalledMarksOf(engine.WorkDir, engine.SoftwareType, *catalogue, MachineView()));
}

void SoftwarePage::OnInstalledMarksRead(WPARAM read) {
    std::vector<bool> marks;
    // Marks are shown only when Take hands them over for this read. Otherwise the rows stay as
    // they are.
    if (marks_reader_.Take(read, marks)) ShowInstalledMarks(marks);
}

void SoftwarePage::ShowInstalledMarks(const std::vector<bool>& marks) {
    SetInstalledMarks(entries_, marks);
    // The rows ask for their cells: they need new places only when sorted by the mark.
    if (sort_order_.column == kStatusColumn)
        ShowRows();
    else
        InvalidateRect(RLV_QX_SelSoftWarelist, nullptr, FALSE);
}

void SoftwarePage::RefreshAfterCleanup() {
    // The tick and every selection are cleared before the rows are rebuilt. ShowRows then finds no
    // selected line (-1) and restores none.
    FCheckedLine = -1;
    SelectListRow(RLV_QX_SelSoftWarelist, -1, false);  // row -1: every row
    ShowRows();
    ReadInstalledMarks();
    RefreshInstalled();
}

void SoftwarePage::ShowRows() {
    const int selected_line = LineOfRow(FirstSelectedListRow(RLV_QX_SelSoftWarelist));
    const std::vector<const CatalogueEntry*> shown =
        ShownEntries(entries_, WindowText(RE_QX_SelSoftwareSearch), sort_order_);
    // showing_rows_ stays set while the rows are filled. Tick changes that the fill itself causes
    // then return early in RLV_QX_SelSoftWarelistChange, so they never alter FCheckedLine.
    showing_rows_ = true;
    const CatalogueRows rows = FillCatalogueRows(RLV_QX_SelSoftWarelist, shown, FCheckedLine, selected_line);
    // A program the search hides loses its tick: what "下一步" takes is always in sight.
    if (!rows.checked_shown) FCheckedLine = -1;
    showing_rows_ = false;
    const int selected_row = FirstSelectedListRow(RLV_QX_SelSoftWarelist);
    // The reselected row is scrolled into view. With nothing selected the scroll position is left
    // alone.
    if (selected_row >= 0) ListView_EnsureVisible(RLV_QX_SelSoftWarelist, selected_row, FALSE);
}

int SoftwarePage::LineOfRow(int row) const {
    // Both a negative row and a failed LVM_GETITEMA give -1, the same "no line" value FCheckedLine
    // uses.
    if (row < 0) return -1;
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendMessageA(RLV_QX_SelSoftWarelist, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
    return static_cast<int>(item.lParam);
}

int SoftwarePage::RowOfLine(int line) const {
    if (line < 0) return -1;
    LVFINDINFOA find = {};
    find.flags = LVFI_PARAM;
    // LVFI_PARAM with a start index of -1 searches the whole list from its first row. The result
    // is -1 when no shown row carries the line, for example when the search hides it.
    find.lParam = line;
    return static_cast<int>(SendMessageA(RLV_QX_SelSoftWarelist, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

void SoftwarePage::RCB_QX_SelSoftwareTypeChange() {
    TQX& engine = form_.Engine();
    const std::string code = SelectedTypeCode();
    const bool installed = code == kInstalledType;
    ShowInstalledControls(installed);
    // Switching to the installed programs leaves the catalogue's entries and engine type
    // untouched, so coming back to the same type needs no new listing.
    if (installed) {
        RefreshInstalled();
        return;
    }
    // Back from the installed programs: the search may have changed meanwhile.
    if (code == engine.SoftwareType) {
        ShowRows();
        return;
    }
    // A new type means a new catalogue. RefillList lists it with the OS the combo shows now.
    engine.SoftwareOS = SelectedOs();
    engine.SoftwareType = code;
    RefillList();
}

void SoftwarePage::RCB_QX_SelSoftwareSubTypeChange() { ChangeFilter(form_.Engine().SoftwareSubType, SelectedSubType()); }

void SoftwarePage::RCB_QX_SelSoftwareOSChange() { ChangeFilter(form_.Engine().SoftwareOS, SelectedOs()); }

// The sub-type and OS filters: an entry that is already in force changes nothing.
void SoftwarePage::ChangeFilter(std::string& engine_value, const std::string& value) {
    // Choosing the entry already in force keeps the current listing and its tick, because
    // RefillList would clear both.
    if (value == engine_value) return;
    engine_value = value;
    RefillList();
}

void SoftwarePage::RE_QX_SelSoftwareSearchChange() {
    // The search filters whichever list is visible. The hidden list is filtered again when it is
    // shown, since both ShowRows calls read the box's text.
    if (ShowingInstalled())
        installed_.ShowRows(WindowText(RE_QX_SelSoftwareSearch));
    else
        ShowRows();
}

void SoftwarePage::RLV_QX_SelSoftWarelistChange(int row) {
    // Changes caused by ShowRows's own fill, and notices with no row (-1), are ignored.
    if (showing_rows_ || row < 0) return;
    const int line = LineOfRow(row);
    if (!IsListRowChecked(RLV_QX_SelSoftWarelist, row)) {
        // The tick taken off: its selection goes with it, so that "下一步" chooses nothing.
        if (line == FCheckedLine) {
            FCheckedLine = -1;
            SelectListRow(RLV_QX_SelSoftWarelist, row, false);
        }
        return;
    }
    // A repeated notice for the line already ticked changes nothing.
    if (line == FCheckedLine) return;
    // One tick at a time: the row ticked before loses its tick and its selection.
    const int previous_row = RowOfLine(FCheckedLine);
    FCheckedLine = line;
    if (previous_row >= 0) {
        SetListRowChecked(RLV_QX_SelSoftWarelist, previous_row, false);
        SelectListRow(RLV_QX_SelSoftWarelist, previous_row, false);
    }
    SelectListRow(RLV_QX_SelSoftWarelist, row, true);
}

void SoftwarePage::RLV_QX_SelSoftWarelistColumnClick(int column) {
    sort_order_.ClickOn(column);
    // The sort arrow follows the new order, and ShowRows re-sorts while keeping the selected line
    // and the tick.
    ShowSortArrow(RLV_QX_SelSoftWarelist, sort_order_);
    ShowRows();
}

// A double click on a program ticks it, as a click on its box does.
void SoftwarePage::RLV_QX_SelSoftWarelistDblClick(int row) {
    // The new tick goes through LVN_ITEMCHANGED like a click on the box, so the one-tick rule and
    // the selection follow from RLV_QX_SelSoftWarelistChange.
    if (row >= 0) SetListRowChecked(RLV_QX_SelSoftWarelist, row, true);
}

// F5 reads the installed marks again; nothing else changes.
void SoftwarePage::RLV_QX_SelSoftWarelistKeyDown(WORD key) {
    if (key != VK_F5 || form_.Busy()) return;
    ReadInstalledMarks();
}

void SoftwarePage::RBN_QX_SelSoftware_NextClick() {
    // The engine serves one worker at a time: no path discovery while a clean-up runs.
    if (form_.Busy()) return;
    if (ShowingInstalled()) {
        RBN_QX_SelSoftware_NextInstalledClick();
        return;
    }
    // The ticked program, or else the selected one, which then gets the tick.
    int chosen_row = RowOfLine(FCheckedLine);
    if (chosen_row < 0) {
        chosen_row = FirstSelectedListRow(RLV_QX_SelSoftWarelist);
        // Ticking the selected row reaches RLV_QX_SelSoftWarelistChange through LVN_ITEMCHANGED,
        // which records its line in FCheckedLine.
        if (chosen_row >= 0) SetListRowChecked(RLV_QX_SelSoftWarelist, chosen_row, true);
    }
    if (chosen_row < 0) {
        ShowInformation(form_.Handle(), "您没有选择需要卸载的软件.");
        return;
    }
    const int line = LineOfRow(chosen_row);
    TQX& engine = form_.Engine();
    const std::string code = SelectedTypeCode();
    // Paths left from an earlier program are cleared before the engine lists the new program's
    // paths. ShowPair then shows the result.
    form_.install_path.Clear();
    engine.SelectedIndex = line;
    // The type shown in the combo goes to the engine with the line, so the line is looked up in
    // the listing it came from.
    engine.SoftwareType = code;
    engine.ListInstallPaths(line, code, MachineView());
    form_.install_path.ShowPair();
}

void SoftwarePage::RBN_QX_SelSoftware_NextInstalledClick() {
    std::vector<InstalledProgram> programs;
    std::string names;
    // Chosen ids that installed_ cannot resolve to a program are skipped. Each name starts with
    // "\n", so in the question every name stands on its own line.
    for (const std::string& id : installed_.Chosen()) {
        if (const InstalledProgram* program = installed_.Program(id)) {
            programs.push_back(*program);
            names += "\n" + program->name;
        }
    }
    if (programs.empty()) {
        ShowInformation(form_.Handle(), "您没有选择需要卸载的软件.");
        return;
    }
    const bool quiet = SendMessageA(RCK_QX_SelInstalledQuiet, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Example: two programs with the quiet box ticked give "即将依次运行以下 2 个软件的卸载程序(静默卸载),
    // 然后查找它们的残留项目:" followed by the two names and "是否继续?".
    const std::string question = "即将依次运行以下 " + std::to_string(programs.size()) + " 个软件的卸载程序" +
                                 (quiet ? "(静默卸载)" : "") + ", 然后查找它们的残留项目:" + names + "\n是否继续?";
    // Answering no leaves the choices as they are and starts nothing.
    if (!AskYesNo(form_.Handle(), question.c_str())) return;
    form_.batch.Start(programs, quiet);
}

void SoftwarePage::RBN_QX_SelSoftware_SubmitClick() { form_.information.ShowSubmit(); }

bool SoftwarePage::OnCommand(int id, int code) {
    // True is returned for these four controls whatever the notification code, so their other
    // notifications also stop here.
    switch (id) {
        case ID_RE_QX_SelSoftwareSearch:
            if (code == EN_CHANGE) RE_QX_SelSoftwareSearchChange();
            return true;
        case ID_RCB_QX_SelSoftwareType:
            if (code == CBN_SELCHANGE) RCB_QX_SelSoftwareTypeChange();
            return true;
        case ID_RCB_QX_SelSoftwareSubType:
            if (code == CBN_SELCHANGE) RCB_QX_SelSoftwareSubTypeChange();
            return true;
        case ID_RCB_QX_SelSoftwareOS:
            if (code == CBN_SELCHANGE) RCB_QX_SelSoftwareOSChange();
            return true;
        default:
            return false;
    }
}

bool SoftwarePage::OnClick(int id) {
    switch (id) {
        case ID_RBN_QX_SelSoftware_Next:
            RBN_QX_SelSoftware_NextClick();
            return true;
        case ID_RBN_QX_SelSoftware_Submit:
            RBN_QX_SelSoftware_SubmitClick();
            return true;
        case ID_RBN_QX_SelSoftware_Update:
            // The page's own update button goes to the update handler the form holds, with this
            // button's id.
            form_.update.RL_QX_Top_UpdateClick(id);
            return true;
        default:
            return false;
    }
}

bool SoftwarePage::OnNotify(const NMHDR& header, LRESULT& result) {
    // Notices from the installed list are handled apart from the catalogue's. Enter there runs
    // "下一步", which sees the installed type and takes the batch path.
    if (header.idFrom == ID_RLV_QX_SelInstalledList) {
        if (header.code == NM_RETURN) {
            RBN_QX_SelSoftware_NextClick();
            return true;
        }
        // F5 reads the registrations again.
        if (header.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_F5)
            RefreshInstalled();
        // After an F5, the notice is still passed to installed_ with the current search text.
        return installed_.OnNotify(header, result, WindowText(RE_QX_SelSoftwareSearch));
    }
    if (header.idFrom != ID_RLV_QX_SelSoftWarelist) return false;
    // AnswerCatalogueNotice gets the first chance, answering from entries_. When it claims the
    // notice, nothing below runs.
    if (AnswerCatalogueNotice(header, entries_, result)) return true;
    switch (header.code) {
        case LVN_ITEMCHANGED: {
            // Only a tick given or taken: a selection that comes or goes changes no tick.
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // A selection change flips only LVIS_SELECTED, so the XOR masked by
            // LVIS_STATEIMAGEMASK is 0 and the notice is ignored. A tick changes the check box's
            // state image, and that does pass.
            if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK))
                RLV_QX_SelSoftWarelistChange(change.iItem);
            break;
        }
        case LVN_COLUMNCLICK:
            RLV_QX_SelSoftWarelistColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
            break;
        case NM_DBLCLK:
            RLV_QX_SelSoftWarelistDblClick(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
            break;
        case NM_RETURN:
            RBN_QX_SelSoftware_NextClick();
            break;
        case LVN_KEYDOWN:
            RLV_QX_SelSoftWarelistKeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
            break;
        default:
            break;
    }
    // Every notice from the catalogue list counts as handled, including codes the switch ignores.
    return true;
}
