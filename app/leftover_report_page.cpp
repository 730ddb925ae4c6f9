/*
 * Builds the leftover report's list view from a BatchRun: under each program a heading row, then
 * its signature finds, then its leftovers. Each row's lParam is an index into rows_, which leads
 * back into run_->found and run_->signatures. The run is held by address from Fill until Clear or
 * the next Fill. Ticks are read back as string keys of kind and item. The clean click counts the
 * programs those keys touch, asks, and hands the keys to the batch clean-up as two predicates.
 * Notifications refuse tick changes on rows that cannot be ticked and draw headings bold and those
 * rows grey.
 */
#include "leftover_report_page.h"

#include <commctrl.h>

#include "control_ids.h"
#include "main_window.h"
#include "registry_display.h"
#include "report_page.h"
#include "safety_guard.h"
#include "styled_controls.h"
#include "ui_kit.h"

namespace {

enum LeftoverColumn { kKindColumn, kConfidenceColumn, kReasonColumn, kItemColumn };
// Fill widens the item column to fit its longest text but never narrows it below this.
constexpr int kItemColumnWidth = 420;  // at least; wider when an item needs it

const char kLeavingQuestion[] = "您是否确定需要返回?如果返回则当前扫描信息将会丢弃.";

const char* KindText(LeftoverKind kind) {
    switch (kind) {
        case LeftoverKind::kFolder: return "目录";
        case LeftoverKind::kFile: return "文件";
        case LeftoverKind::kRegistry: return "注册表";
        case LeftoverKind::kShortcut: return "快捷方式";
        case LeftoverKind::kService: return "系统服务";
        case LeftoverKind::kComponent: return "组件注册表";
        case LeftoverKind::kTask: return "计划任务";
    }
    return "";
}

// The item as the user reads it: registry items in the registry editor's words, and marked
// with the reason when the safety rules refuse it.
std::string ShownItem(const Leftover& leftover) {
    // Component entries are registry keys too, so they get the same readable registry form.
    const bool registry = leftover.kind == LeftoverKind::kRegistry || leftover.kind == LeftoverKind::kComponent;
    const std::string item =
        registry ? ReadableRegistryItem(leftover.item, RegistryThirdField::kValueName) : leftover.item;
    return leftover.refused ? SafetyGuard::Marked(SafetyVerdict::Refuse(leftover.refusal), item) : item;
}

void RemoveTickBox(HWND list, int row) {
    // State image 0 draws no check box. A later tick change on the row would bring the box back,
    // which is why OnNotify refuses such changes.
    ListView_SetItemState(list, row, INDEXTOSTATEIMAGEMASK(0), LVIS_STATEIMAGEMASK);
}

// The keys by which the report's ticks name a leftover or a signature find to the clean-up.
std::string LeftoverKey(const Leftover& leftover) {
    // The same kind and item in two programs give one key, so a tick on either row selects both
    // for clean-up.
    return std::string(LeftoverKindName(leftover.kind)) + "|" + leftover.item;
}
std::string FindKey(const KnownFind& find) {
    // The "signature|" prefix keeps a find's key apart from a leftover's key with the same item.
    return std::string("signature|") + TraceKindOf(find.kind).name + "|" + find.finding.item;
}

// A signature find as the report shows it: marked with the reason when it is left alone.
std::string ShownFind(const KnownFind& find) {
    Finding shown = find.finding;
    // A shared find keeps its item but is shown as refused with the shared-publisher reason. Its
    // Removable() decides whether it can be ticked.
    if (find.shared) shown = Finding::Judged(SafetyVerdict::Refuse(kSharedPublisherReason), find.finding.item);
    return ShownTrace(find.kind, shown);
}

}  // namespace

void LeftoverReportPage::Create(HWND middle_host, HWND button_host) {
    CreatePanels(middle_host, button_host);
    CreateControls(page_, {
        ControlSpec{ID_RL_QX_MTip_Leftovers_TopTip, WC_STATICA,
                    "下面列出所选软件卸载后的残留项目,请勾选需要清除的项目(默认只勾选可信度高的项目).", 9, 9, 786,
                    13},
        ControlSpec{ID_RLV_QX_Leftovers, WC_LISTVIEWA, "", 9, 28, 786, 378,
                    LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_TABSTOP, WS_EX_CLIENTEDGE},
    });
    RLV_QX_Leftovers = GetDlgItem(page_, ID_RLV_QX_Leftovers);
    ListView_SetExtendedListViewStyle(RLV_QX_Leftovers, LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    AddListColumn(RLV_QX_Leftovers, "类型", 100);
    AddListColumn(RLV_QX_Leftovers, "可信度", 52, LVCFMT_CENTER);
    AddListColumn(RLV_QX_Leftovers, "原因", 190);
    AddListColumn(RLV_QX_Leftovers, "项目", kItemColumnWidth);

    CreateBarButton(buttons_, ID_RBN_QX_Leftovers_Clean, "执行清除", 695);
    CreateBarButton(buttons_, ID_RBN_QX_Leftovers_Back, "返回", 612);
}

void LeftoverReportPage::Fill(const BatchRun& run) {
    run_ = &run;
    rows_.clear();
    // While filling_ is set, OnNotify lets through the first ticks and the box removals on
    // headings and refused rows, which it would otherwise refuse.
    filling_ = true;
    // Painting is stopped while rows are added and turned back on below, followed by a full
    // repaint.
    SendMessageA(RLV_QX_Leftovers, WM_SETREDRAW, FALSE, 0);
    ClearList(RLV_QX_Leftovers);
    const EvidenceRule& signature = RuleOf(Evidence::kSignature);
    for (size_t program = 0; program < run.found.size(); ++program) {
        const ProgramLeftovers& leftovers = run.found[program];
        const KnownProgramAnalysis* analysis = SignaturesOf(static_cast<int>(program));
        // A program the database has no signatures for gets no find rows.
        const size_t finds = analysis ? analysis->finds.size() : 0;
        rows_.push_back({static_cast<int>(program), -1});
        // The heading's count adds finds and leftovers: 2 finds and 3 leftovers show "残留 5 项". The
        // lParam is the index of this row's entry in rows_.
        const int heading = AppendListRow(
            RLV_QX_Leftovers, "软件",
            {"", "残留 " + std::to_string(finds + leftovers.items.size()) + " 项", leftovers.program.name}, false,
            static_cast<LPARAM>(rows_.size() - 1));
        RemoveTickBox(RLV_QX_Leftovers, heading);
        // The signature's finds first: they are certain.
        for (size_t find = 0; find < finds; ++find) {
            const KnownFind& known = analysis->finds[find];
            rows_.push_back({static_cast<int>(program), -1, static_cast<int>(find)});
            const int row = AppendListRow(RLV_QX_Leftovers, TraceCaption(known.kind),
                                          {ConfidenceText(signature.level), signature.reason, ShownFind(known)},
                                          known.Removable(), static_cast<LPARAM>(rows_.size() - 1));
            // Removable finds start ticked. The others lose their box.
            if (!known.Removable()) RemoveTickBox(RLV_QX_Leftovers, row);
        }
        for (size_t item = 0; item < leftovers.items.size(); ++item) {
            const Leftover& leftover = leftovers.items[item];
            rows_.push_back({static_cast<int>(program), static_cast<int>(item)});
            // Only unrefused high-confidence leftovers start ticked. Medium and low ones keep an
            // empty box the user may tick.
            const bool ticked = !leftover.refused && leftover.Level() == Confidence::kHigh;
            const int row = AppendListRow(RLV_QX_Leftovers, KindText(leftover.kind),
                                          {ConfidenceText(leftover.Level()), leftover.Reason(), ShownItem(leftover)},
                                          ticked, static_cast<LPARAM>(rows_.size() - 1));
            if (leftover.refused) RemoveTickBox(RLV_QX_Leftovers, row);
        }
    }
    // Long paths and keys are read by scrolling sideways rather than cut short.
    ListView_SetColumnWidth(RLV_QX_Leftovers, kItemColumn, LVSCW_AUTOSIZE);
    // Autosizing can make the column narrower than the minimum, so it is put back to the minimum.
    if (ListView_GetColumnWidth(RLV_QX_Leftovers, kItemColumn) < kItemColumnWidth)
        ListView_SetColumnWidth(RLV_QX_Leftovers, kItemColumn, kItemColumnWidth);
    SendMessageA(RLV_QX_Leftovers, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(RLV_QX_Leftovers, nullptr, TRUE);
    filling_ = false;
}

void LeftoverReportPage::Clear() {
    ClearList(RLV_QX_Leftovers);
    rows_.clear();
    // Without a run, RowOf returns nullptr for every row, so no row counts as tickable.
    run_ = nullptr;
}

const KnownProgramAnalysis* LeftoverReportPage::SignaturesOf(int program) const {
    if (!run_ || program < 0 || static_cast<size_t>(program) >= run_->found.size()) return nullptr;
    // Signatures are looked up by the program's id, not by its position in found.
    const auto analysis = run_->signatures.find(run_->found[static_cast<size_t>(program)].program.id);
    return analysis == run_->signatures.end() ? nullptr : &analysis->second;
}

const LeftoverReportPage::Row* LeftoverReportPage::RowOf(int row) const {
    // A negative row, such as no row at all, never reaches ListRowData.
    const LPARAM index = row < 0 ? -1 : ListRowData(RLV_QX_Leftovers, row);
    if (!run_ || index < 0 || static_cast<size_t>(index) >= rows_.size()) return nullptr;
    const Row& found = rows_[static_cast<size_t>(index)];
    // A row whose program index lies past run_->found yields nullptr rather than an entry.
    return static_cast<size_t>(found.program) < run_->found.size() ? &found : nullptr;
}

const Leftover* LeftoverReportPage::LeftoverOfRow(int row) const {
    const Row* found = RowOf(row);
    // Heading and find rows have item -1 and yield no leftover.
    if (!found || found->item < 0) return nullptr;
    const std::vector<Leftover>& items = run_->found[static_cast<size_t>(found->program)].items;
    return static_cast<size_t>(found->item) < items.size() ? &items[static_cast<size_t>(found->item)] : nullptr;
}

const KnownFind* LeftoverReportPage::FindOfRow(int row) const {
    const Row* found = RowOf(row);
    // Only rows with a find index look up the analysis. Headings and leftovers yield nullptr.
    const KnownProgramAnalysis* analysis = found && found->find >= 0 ? SignaturesOf(found->program) : nullptr;
    if (!analysis || static_cast<size_t>(found->find) >= analysis->finds.size()) return nullptr;
    return &analysis->finds[static_cast<size_t>(found->find)];
}

bool LeftoverReportPage::Tickable(int row) const {
    const Leftover* leftover = LeftoverOfRow(row);
    const KnownFind* find = FindOfRow(row);
    // A heading matches neither and is never tickable.
    return (leftover && !leftover->refused) || (find && find->Removable());
}

std::set<std::string> LeftoverReportPage::TickedKeys() const {
    std::set<std::string> keys;
    for (int row = 0; row < ListRowCount(RLV_QX_Leftovers); ++row) {
        if (!Tickable(row) || !IsListRowChecked(RLV_QX_Leftovers, row)) continue;
        const Leftover* leftover = LeftoverOfRow(row);
        // A tickable row that is not a leftover is a find, so FindOfRow is not null here.
        keys.insert(leftover ? LeftoverKey(*leftover) : FindKey(*FindOfRow(row)));
    }
    return keys;
}

bool LeftoverReportPage::ConfirmLeaving() {
    // A hidden report, or one with no rows, is left without asking.
    if (!IsWindowVisible(page_) || ListRowCount(RLV_QX_Leftovers) == 0) return true;
    return AskYesNo(form_.Handle(), kLeavingQuestion);
}

void LeftoverReportPage::RBN_QX_Leftovers_BackClick() {
    if (ConfirmLeaving()) form_.software.ShowPair();
}

void LeftoverReportPage::RBN_QX_Leftovers_CleanClick() {
    // While a worker runs, or before any Fill, the click does nothing.
    if (form_.Busy() || !run_) return;
    const std::set<std::string> keys = TickedKeys();
    if (keys.empty()) {
        ShowInformation(form_.Handle(), "没有可清除的项目, 请在报告中勾选需要清除的项目.");
        return;
    }
    int programs = 0;
    // Counts each program with at least one ticked key, using the same tests as Tickable. Keys
    // ticked in two of three programs ask about 2 programs. keys.size() counts distinct keys, so a
    // shared item counts once.
    for (size_t program = 0; program < run_->found.size(); ++program) {
        bool ticked = false;
        for (const Leftover& leftover : run_->found[program].items)
            ticked = ticked || (!leftover.refused && keys.count(LeftoverKey(leftover)));
        if (const KnownProgramAnalysis* analysis = SignaturesOf(static_cast<int>(program)))
            for (const KnownFind& find : analysis->finds) ticked = ticked || (find.Removable() && keys.count(FindKey(find)));
        programs += ticked ? 1 : 0;
    }
    const std::string question = "即将清除 " + std::to_string(programs) + " 个软件的 " + std::to_string(keys.size()) +
                                 " 项残留项目, 清除前每一项都会备份, 可以撤销.\n是否确定执行清除操作?";
    if (!AskYesNo(form_.Handle(), question.c_str())) return;
    // The keys are copied into both predicates, so the clean-up does not read the list's ticks
    // after this call.
    form_.clean.StartBatchCleanup(
        form_.batch.Run(), [keys](const KnownFind& find) { return keys.count(FindKey(find)) > 0; },
        [keys](const Leftover& leftover) { return keys.count(LeftoverKey(leftover)) > 0; });
}

// Program headings in bold; refused items in grey.
LRESULT LeftoverReportPage::CustomDraw(NMLVCUSTOMDRAW& draw) const {
    // Asks the list to send a notification for each item before it is painted.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    const LPARAM index = static_cast<LPARAM>(draw.nmcd.lItemlParam);
    if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return CDRF_DODEFAULT;
    // A heading has neither an item nor a find. Returning CDRF_NEWFONT makes the list use the bold
    // font just selected.
    if (rows_[static_cast<size_t>(index)].item < 0 && rows_[static_cast<size_t>(index)].find < 0) {
        SelectObject(draw.nmcd.hdc, GetFont(FontKind::kBold));
        return CDRF_NEWFONT;
    }
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    // Grey marks headings' items only when not bold. Here it covers refused leftovers and finds
    // that cannot be removed.
    if (!Tickable(row)) draw.clrText = GetSysColor(COLOR_GRAYTEXT);
    return CDRF_DODEFAULT;
}

bool LeftoverReportPage::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom != ID_RLV_QX_Leftovers) return false;
    switch (header.code) {
        case LVN_ITEMCHANGING: {
            // Headings and refused items keep having no tick box.
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // Only a change in the state image bits is a tick change. Selection and focus changes
            // pass.
            const bool tick_change = (change.uChanged & LVIF_STATE) &&
                                     ((change.uOldState ^ change.uNewState) & LVIS_STATEIMAGEMASK);
            // A nonzero result cancels the change. Tick changes are refused only outside Fill and
            // only on rows that cannot be ticked.
            result = !filling_ && tick_change && !Tickable(change.iItem);
            break;
        }
        case NM_CUSTOMDRAW:
            // The cast drops const because CustomDraw sets clrText in the structure the list view
            // reads back.
            result = CustomDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
            break;
        default:
            break;
    }
    // Every notification from this list is claimed, so no other page sees it. The result stays 0
    // for codes not handled above.
    return true;
}

bool LeftoverReportPage::OnClick(int id) {
    if (id == ID_RBN_QX_Leftovers_Clean)
        RBN_QX_Leftovers_CleanClick();
    else if (id == ID_RBN_QX_Leftovers_Back)
        RBN_QX_Leftovers_BackClick();
    else
        return false;
    return true;
}
