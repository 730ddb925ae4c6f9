/*
 * Drives a window of another process the way a user would, through window messages. A driver
 * either starts the program and waits for its top-level window of a given class, or waits for such
 * a window owned by some process other than a given one. Either way it holds the process handle,
 * the process id and the main window, and Settle checks that the window's thread answers. Actions
 * go through Deliver, which sends asynchronously and returns once the handler has finished or a
 * new message box with the program's caption has appeared. Reads use messages the system marshals,
 * or a RemoteBuffer in the target process for structures that carry pointers.
 */
#include "window_driver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "cp936_text.h"
#include "remote_buffer.h"
#include "waiting.h"

namespace {

// Dialog class shared by message boxes and by other dialogs such as the folder chooser;
// box_caption_ tells the message boxes apart.
constexpr char kMessageBoxClass[] = "#32770";
// A program that replaces itself ends, lets its replacement copy files, and starts again.
constexpr DWORD kReplacementTimeout = 90000;
constexpr int kMessageBoxTextId = 0xFFFF;
// Text room in each remote buffer, so one cell reads at most 4095 characters.
constexpr size_t kTextCapacity = 4096;
// A picture that still changes after this long (a blinking caret, a running progress bar) is
// taken as it last looked.
constexpr DWORD kPictureSettleTimeout = 3000;
// Pause between two pictures; within the settle timeout at most about twelve comparisons are made.
constexpr DWORD kPictureSettleInterval = 250;

std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

DWORD ProcessOf(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    return process_id;
}

// WM_GETTEXT: the system copies the text across the process boundary.
std::string WindowTextOf(HWND window) {
    // The length is asked first, with one more for the terminator; the copied count then trims the
    // string, also when the text shrank between the two calls.
    const auto length = static_cast<size_t>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
    std::string text(length + 1, '\0');
    const auto copied = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(copied));
    return text;
}

// Criteria for one EnumWindows pass; a process_id of 0 takes windows of every process.
struct TopLevelSearch {
    DWORD process_id;
    std::string window_class;  // empty: any
    std::string caption;       // empty: any
    std::vector<HWND> found;
};

// Invisible windows never match; returning TRUE lets the enumeration visit every top-level window.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<TopLevelSearch*>(context);
    if ((search->process_id == 0 || ProcessOf(window) == search->process_id) && IsWindowVisible(window) &&
        (search->window_class.empty() || ClassOf(window) == search->window_class) &&
        (search->caption.empty() || WindowTextOf(window) == search->caption))
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD process_id, const std::string& window_class, const std::string& caption) {
    TopLevelSearch search{process_id, window_class, caption, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ChildSearch {
    int id;
    HWND found;
};

// EnumChildWindows visits nested children too, so a control inside a panel is found; returning
// FALSE stops at the first match.
BOOL CALLBACK FindChildById(HWND child, LPARAM context) {
    auto* search = reinterpret_cast<ChildSearch*>(context);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

// nullptr when no descendant has the id.
HWND FindChild(HWND window, int id) {
    ChildSearch search{id, nullptr};
    EnumChildWindows(window, FindChildById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text control of a message box; its id is 0xFFFF, which some systems keep as -1.
HWND MessageBoxTextControl(HWND box) {
    // Only direct children of the box are walked.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetDlgCtrlID(child) & 0xFFFF) == kMessageBoxTextId) return child;
    return nullptr;
}

// Replies to SendMessageCallback arrive on this thread while it pumps its messages; each call
// has its own number, so a reply that comes after its wait was given up harms nothing.
std::set<ULONG_PTR>& HandledDeliveries() {
    // One entry per handled delivery, shared by all drivers on this thread and never cleared.
    static std::set<ULONG_PTR> handled;
    return handled;
}

void CALLBACK DeliveryHandled(HWND, UINT, ULONG_PTR delivery, LRESULT) { HandledDeliveries().insert(delivery); }

// The first call measures the bytes needed in the system's ANSI code page and the second fills
// them; an empty text returns early because the measuring call would report zero.
std::string AnsiOf(const std::wstring& text) {
    if (text.empty()) return "";
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, &ansi[0], length, nullptr, nullptr);
    return ansi;
}

// For a bare name find_last_of gives npos, and npos + 1 wraps to 0, so C:\k\Kestrune.exe yields
// Kestrune.exe and Kestrune.exe stays whole.
std::string ExeNameOf(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

}  // namespace

WindowDriver::WindowDriver(const std::string& exe_path, const std::string& window_class,
                           const std::string& box_caption, const std::string& arguments)
    : exe_name_(ExeNameOf(exe_path)), box_caption_(box_caption) {
    // The folder keeps its trailing separator and becomes the working directory; a bare name
    // leaves it empty, and the child then inherits this process's directory.
    const std::string folder = exe_path.substr(0, exe_path.size() - exe_name_.size());
    // The quoted path becomes the child's first argument; CreateProcessA needs a writable command
    // line, hence &command_line[0].
    std::string command_line = "\"" + exe_path + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(exe_path.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started))
        throw std::runtime_error("cannot start " + exe_path + ", error " + std::to_string(GetLastError()));
    // The handles pass to owning members; process_ is what IsRunning and the destructor wait on.
    process_.Reset(started.hProcess);
    thread_.Reset(started.hThread);
    process_id_ = started.dwProcessId;

    WaitUntil(
        [&] {
            // A program that dies during start-up fails at once instead of waiting out the full
            // timeout.
            if (!IsRunning()) throw std::runtime_error(exe_name_ + " ended during its start-up");
            const std::vector<HWND> windows = TopLevelWindows(process_id_, window_class, "");
            // The first visible window of the class in this process is taken as the main window.
            window_ = windows.empty() ? nullptr : windows.front();
            return window_ != nullptr;
        },
        kReactionTimeout, "the window of class " + window_class + " of " + exe_name_);
    // The window's thread answers sent messages once its start-up has run to the message loop,
    // or to the loop of a message box that the start-up shows.
    Settle();
}

// Waits for a replacement: any visible window of the class not owned by other_than, within the
// longer replacement timeout.
WindowDriver::WindowDriver(const std::string& window_class, const std::string& box_caption, DWORD other_than)
    : exe_name_("the program of the " + window_class + " window"), box_caption_(box_caption) {
    WaitUntil(
        [&] {
            // When several windows match in one pass, the last one enumerated wins.
            for (HWND window : TopLevelWindows(0, window_class, ""))
                if (ProcessOf(window) != other_than) window_ = window;
            return window_ != nullptr;
        },
        kReplacementTimeout, "a window of class " + window_class + " of another process");
    process_id_ = ProcessOf(window_);
    // Full access is asked for because remote buffers are allocated and written in this process,
    // and the destructor may terminate it.
    process_.Reset(OpenProcess(PROCESS_ALL_ACCESS, FALSE, process_id_));
    if (!process_.IsOpen()) throw std::runtime_error("cannot open the process of " + exe_name_);
    Settle();
}

// A program still running at the end is terminated with exit code 1, with a wait of up to five
// seconds for it to go.
WindowDriver::~WindowDriver() {
    if (IsRunning()) {
        TerminateProcess(process_.Get(), 1);
        WaitForSingleObject(process_.Get(), 5000);
    }
}

// A zero wait: WAIT_TIMEOUT means the process object is not yet signalled; an ended process, or a
// wait that fails, reads as not running.
bool WindowDriver::IsRunning() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

// Returns the box that the close handler opened, such as a question, or nullptr when the handler
// returned.
HWND WindowDriver::RequestClose() { return Deliver(window_, WM_CLOSE, 0, 0, "WM_CLOSE"); }

bool WindowDriver::WaitForExit(DWORD timeout_ms) {
    return PollUntil([&] { return !IsRunning(); }, timeout_ms);
}

void WindowDriver::Settle() const {
    DWORD_PTR result = 0;
    // WM_NULL does nothing, so its reply proves only that the window's thread is back in a message
    // loop; no answer within the reaction time throws.
    if (!SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_NORMAL, kReactionTimeout, &result))
        throw std::runtime_error("the window of " + exe_name_ + " does not answer messages");
}

HWND WindowDriver::Control(int id) const {
    HWND control = FindChild(window_, id);
    // Throws rather than returning nullptr, so a wrong id fails with its number.
    if (!control) throw std::runtime_error("no control with id " + std::to_string(id) + " below the window");
    return control;
}

bool WindowDriver::IsShown(int id) const { return IsWindowVisible(Control(id)) != FALSE; }

bool WindowDriver::IsEnabled(int id) const { return IsWindowEnabled(Control(id)) != FALSE; }

std::string WindowDriver::Text(int id) const { return WindowTextOf(Control(id)); }

HWND WindowDriver::Deliver(HWND target, UINT message, WPARAM wparam, LPARAM lparam, const std::string& what) const {
    // Numbers are unique across every driver in the process because the counter is static.
    static ULONG_PTR next_delivery = 0;
    const ULONG_PTR delivery = ++next_delivery;
    // Boxes already open are noted first, so that only a box opened by this message ends the wait.
    const std::vector<HWND> known = MessageBoxes();
    // Returns at once; the callback records the number once the handler has returned.
    if (!SendMessageCallbackA(target, message, wparam, lparam, DeliveryHandled, delivery))
        throw std::runtime_error("cannot send " + what + ", error " + std::to_string(GetLastError()));
    HWND opened = nullptr;
    // Two outcomes end the wait: the handler returned, or it is blocked in the modal loop of a box
    // it opened. For example, a button whose handler calls MessageBox gives back that box, while
    // one that only redraws gives nullptr.
    WaitUntil(
        [&] {
            if (HandledDeliveries().count(delivery)) return true;
            opened = NewMessageBox(known);
            return opened != nullptr;
        },
        kReactionTimeout, "the window to handle " + what);
    // If the handler has returned by now, the result is nullptr even when a new box was seen.
    return HandledDeliveries().count(delivery) ? nullptr : opened;
}

HWND WindowDriver::Click(int button_id) {
    // BM_CLICK makes the button itself send its WM_COMMAND to its parent, as a mouse click would.
    return Deliver(Control(button_id), BM_CLICK, 0, 0, "a click on button " + std::to_string(button_id));
}

// A clickable label reports clicks as STN_CLICKED through WM_COMMAND.
HWND WindowDriver::ClickLink(int label_id) { return Notify(label_id, STN_CLICKED); }

HWND WindowDriver::Notify(int control_id, WORD code) {
    HWND control = Control(control_id);
    // Sent to the control's own parent, which need not be the main window, with the id and code
    // packed as the system packs them.
    return Deliver(GetParent(control), WM_COMMAND, MAKEWPARAM(control_id, code), reinterpret_cast<LPARAM>(control),
                   "notification " + std::to_string(code) + " of control " + std::to_string(control_id));
}

HWND WindowDriver::ChooseComboEntry(int combo_id, int index) {
    HWND combo = Control(combo_id);
    // Checked against the count so that a missing entry throws instead of clearing the selection.
    if (index >= ComboCount(combo_id))
        throw std::runtime_error("combo " + std::to_string(combo_id) + " has no entry " + std::to_string(index));
    // CB_SETCURSEL changes the selection without telling the parent, so the change notification is
    // sent afterwards.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return Notify(combo_id, CBN_SELCHANGE);
}

HWND WindowDriver::ClickTab(int tab_id, const std::string& caption) {
    HWND tab = Control(tab_id);
    int index = 0;
    while (index < TabCount(tab_id) && TabCaption(tab_id, index) != caption) ++index;
    if (index == TabCount(tab_id))
        throw std::runtime_error("tab control " + std::to_string(tab_id) + " has no tab \"" + caption + "\"");
    // TCM_GETITEMRECT writes a RECT through its pointer, which must lie in the tab control's
    // process.
    RemoteBuffer remote(process_.Get(), sizeof(RECT));
    if (!SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), remote.AsParameter()))
        throw std::runtime_error("tab \"" + caption + "\" has no place on screen");
    RECT face = {};
    remote.Read(&face, sizeof face);
    // The centre in the tab control's client coordinates, which mouse messages expect: a face from
    // 10 to 90 gives x 50.
    const LPARAM centre = MAKELPARAM((face.left + face.right) / 2, (face.top + face.bottom) / 2);
    HWND box = Deliver(tab, WM_LBUTTONDOWN, MK_LBUTTON, centre, "a click on tab \"" + caption + "\"");
    // A press that opened a box leaves its handler blocked, so no release is sent and the box is
    // returned.
    if (box) return box;
    return Deliver(tab, WM_LBUTTONUP, 0, centre, "the release of a click on tab \"" + caption + "\"");
}

HWND WindowDriver::SetItemState(int list_id, int row, UINT state, UINT mask, const std::string& what) {
    // Only the bits in stateMask change; the struct is read from the target's memory.
    LVITEMA item = {};
    item.stateMask = mask;
    item.state = state;
    RemoteBuffer remote(process_.Get(), sizeof item);
    remote.Write(&item, sizeof item);
    return Deliver(Control(list_id), LVM_SETITEMSTATE, static_cast<WPARAM>(row), remote.AsParameter(), what);
}

HWND WindowDriver::SetTicked(int list_id, int row, bool ticked) {
    // In a list with check boxes, state image 2 shows a ticked box and state image 1 an empty one.
    return SetItemState(list_id, row, INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1), LVIS_STATEIMAGEMASK,
                        std::string(ticked ? "ticking" : "unticking") + " row " + std::to_string(row));
}

HWND WindowDriver::SetSelected(int list_id, int row, bool selected) {
    // Selection and focus move together, so handlers that look at the focused row see this one.
    return SetItemState(list_id, row, selected ? LVIS_SELECTED | LVIS_FOCUSED : 0, LVIS_SELECTED | LVIS_FOCUSED,
                        std::string(selected ? "selecting" : "deselecting") + " row " + std::to_string(row));
}

HWND WindowDriver::MouseAt(HWND control, POINT point, std::initializer_list<UINT> messages, const std::string& what) {
    const LPARAM at = MAKELPARAM(point.x, point.y);
    for (UINT message : messages) {
        // MK_LBUTTON is set only while the button is down, as for real presses.
        const WPARAM buttons = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0;
        // Stops at the first message whose handler opens a box; the remaining messages are not
        // sent.
        if (HWND box = Deliver(control, message, buttons, at, what)) return box;
    }
    return nullptr;
}

POINT WindowDriver::RowMiddle(int list_id, int row) const {
    RemoteBuffer remote(process_.Get(), sizeof(RECT));
    // LVM_GETITEMRECT reads the wanted part of the item from left before writing the rectangle
    // back.
    RECT label = {LVIR_LABEL, 0, 0, 0};
    remote.Write(&label, sizeof label);
    if (!SendMessageA(Control(list_id), LVM_GETITEMRECT, static_cast<WPARAM>(row), remote.AsParameter()))
        throw std::runtime_error("list " + std::to_string(list_id) + " has no row " + std::to_string(row));
    remote.Read(&label, sizeof label);
    return {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
}

HWND WindowDriver::ClickRow(int list_id, int row) {
    return MouseAt(Control(list_id), RowMiddle(list_id, row), {WM_LBUTTONDOWN, WM_LBUTTONUP},
                   "a click on row " + std::to_string(row));
}

HWND WindowDriver::DoubleClickRow(int list_id, int row) {
    // The order the system sends for a double click: press, release, double-click press, release.
    return MouseAt(Control(list_id), RowMiddle(list_id, row),
                   {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
                   "a double click on row " + std::to_string(row));
}

HWND WindowDriver::ClickHeader(int list_id, int column) {
    // The list's header control takes the click, at the centre of the column's item rectangle.
    HWND header = reinterpret_cast<HWND>(SendMessageA(Control(list_id), LVM_GETHEADER, 0, 0));
    RemoteBuffer remote(process_.Get(), sizeof(RECT));
    if (!header || !SendMessageA(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), remote.AsParameter()))
        throw std::runtime_error("list " + std::to_string(list_id) + " has no column " + std::to_string(column));
    RECT face = {};
    remote.Read(&face, sizeof face);
    return MouseAt(header, {(face.left + face.right) / 2, (face.top + face.bottom) / 2}, {WM_LBUTTONDOWN, WM_LBUTTONUP},
                   "a click on the header of column " + std::to_string(column));
}

void WindowDriver::SendText(HWND control, UINT message, WPARAM wparam, const std::string& text,
                            const std::string& what) {
    // The system copies the text across the process boundary only for a message sent and awaited.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(control, message, wparam, reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL,
                             kReactionTimeout, &result))
        throw std::runtime_error("the window does not handle " + what);
}

// Sent piece by piece, each piece CharacterLength bytes long, replacing the selection at the caret
// as typing would, and undoable because wParam is TRUE.
void WindowDriver::TypeText(int edit_id, const std::string& text) {
    HWND edit = Control(edit_id);
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharacterLength(text, at);
        SendText(edit, EM_REPLACESEL, TRUE, text.substr(at, length), "typing \"" + text.substr(at, length) + "\"");
        at += length;
    }
}

void WindowDriver::ClearText(int edit_id) {
    HWND edit = Control(edit_id);
    // Selecting 0 to -1 takes the whole text, which the empty replacement then deletes.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendText(edit, EM_REPLACESEL, TRUE, "", "deleting the text");
}

void WindowDriver::ShowDropDown(int combo_id, bool shown) {
    // Opens or closes the list without choosing an entry.
    SendMessageA(Control(combo_id), CB_SHOWDROPDOWN, shown, 0);
}

void WindowDriver::PointAt(int id) {
    const RECT area = ScreenRect(id);
    // Moves the real mouse pointer, in screen coordinates, to the control's centre.
    SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
}

void WindowDriver::PressKey(WORD key, std::initializer_list<WORD> held) {
    // Keyboard input goes to the thread of the foreground window.
    SetForegroundWindow(window_);
    // The wait ends only once the foreground switch has taken effect; a refused switch throws
    // after the reaction time.
    WaitUntil([&] { return GetForegroundWindow() == window_; }, kReactionTimeout, "the window to come to the front");
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD virtual_key, bool up) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtual_key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtual_key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    // Held keys go down first and come up in reverse order: Shift+Tab becomes Shift down, Tab
    // down, Tab up, Shift up.
    for (WORD down : held) add(down, false);
    add(key, false);
    add(key, true);
    for (auto up = held.end(); up != held.begin();) add(*--up, true);
    const auto count = static_cast<UINT>(inputs.size());
    // SendInput returns how many events it inserted; fewer means the input was blocked, and the
    // error is reported.
    if (SendInput(count, inputs.data(), sizeof(INPUT)) != count)
        throw std::runtime_error("cannot send key " + std::to_string(key) + ", error " +
                                 std::to_string(GetLastError()));
}

HWND WindowDriver::FocusedControl() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // Asks the window's thread, which gives its focus even though that thread belongs to another
    // process.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

int WindowDriver::FocusedId() const {
    HWND focus = FocusedControl();
    // 0 when nothing has focus or when focus is outside the main window, for instance in a message
    // box.
    return focus && IsChild(window_, focus) ? GetDlgCtrlID(focus) : 0;
}

int WindowDriver::ComboSelection(int combo_id) const {
    // CB_ERR, which is -1, when no entry is chosen.
    return static_cast<int>(SendMessageA(Control(combo_id), CB_GETCURSEL, 0, 0));
}

int WindowDriver::ComboCount(int combo_id) const {
    return static_cast<int>(SendMessageA(Control(combo_id), CB_GETCOUNT, 0, 0));
}

int WindowDriver::RowCount(int list_id) const {
    return static_cast<int>(SendMessageA(Control(list_id), LVM_GETITEMCOUNT, 0, 0));
}

std::string WindowDriver::Cell(int list_id, int row, int column) const {
    // One remote block: the LVITEMA, then the kTextCapacity bytes that its pszText points to.
    RemoteBuffer remote(process_.Get(), sizeof(LVITEMA) + kTextCapacity);
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = remote.Address() + sizeof item;
    item.cchTextMax = kTextCapacity;
    remote.Write(&item, sizeof item);
    // The reply is the count of characters written; clamping to capacity - 1 keeps the read inside
    // the buffer.
    const auto length = static_cast<size_t>(
        SendMessageA(Control(list_id), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), remote.AsParameter()));
    std::string text(std::min(length, kTextCapacity - 1), '\0');
    if (!text.empty()) remote.Read(&text[0], text.size(), sizeof item);
    return text;
}

// One cell request per row, in row order.
std::vector<std::string> WindowDriver::ColumnTexts(int list_id, int column) const {
    std::vector<std::string> texts;
    const int rows = RowCount(list_id);
    for (int row = 0; row < rows; ++row) texts.push_back(Cell(list_id, row, column));
    return texts;
}

bool WindowDriver::IsTicked(int list_id, int row) const {
    const auto state = static_cast<UINT>(
        SendMessageA(Control(list_id), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    // Only the state-image bits are compared, so selection and focus do not matter.
    return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

bool WindowDriver::IsSelected(int list_id, int row) const {
    // Any nonzero result means the selected bit is set.
    return SendMessageA(Control(list_id), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}

int WindowDriver::HeaderFormat(int list_id, int column) const {
    HWND header = reinterpret_cast<HWND>(SendMessageA(Control(list_id), LVM_GETHEADER, 0, 0));
    RemoteBuffer remote(process_.Get(), sizeof(HDITEMA));
    HDITEMA item = {};
    // The mask is written first so that the header fills in only the format.
    item.mask = HDI_FORMAT;
    remote.Write(&item, sizeof item);
    if (!header || !SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column), remote.AsParameter()))
        throw std::runtime_error("list " + std::to_string(list_id) + " has no column " + std::to_string(column));
    remote.Read(&item, sizeof item);
    return item.fmt;
}

int WindowDriver::ProgressPosition(int bar_id) const {
    return static_cast<int>(SendMessageA(Control(bar_id), PBM_GETPOS, 0, 0));
}

int WindowDriver::ProgressLimit(int bar_id) const {
    // With FALSE the reply is the upper limit of the range.
    return static_cast<int>(SendMessageA(Control(bar_id), PBM_GETRANGE, FALSE, 0));
}

// Asked in UTF-16: across processes Wine answers LB_GETTEXT in UTF-16 even to SendMessageA,
// and writes past a buffer sized for the code page 936 length.
std::vector<std::string> WindowDriver::Lines(int list_box_id) const {
    HWND list_box = Control(list_box_id);
    std::vector<std::string> lines;
    const auto count = static_cast<int>(SendMessageW(list_box, LB_GETCOUNT, 0, 0));
    for (int line = 0; line < count; ++line) {
        const auto length = SendMessageW(list_box, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
        if (length == LB_ERR) throw std::runtime_error("list box " + std::to_string(list_box_id) + " holds no texts");
        // One more character for the terminator; the string is then cut at the first NUL in case
        // fewer were written.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(list_box, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(text.find(L'\0'));
        // Converted back to the system's ANSI code page so that lines compare with the tests'
        // strings.
        lines.push_back(AnsiOf(text));
    }
    return lines;
}

int WindowDriver::TabCount(int tab_id) const {
    return static_cast<int>(SendMessageA(Control(tab_id), TCM_GETITEMCOUNT, 0, 0));
}

std::string WindowDriver::TabCaption(int tab_id, int index) const {
    RemoteBuffer remote(process_.Get(), sizeof(TCITEMA) + kTextCapacity);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = remote.Address() + sizeof item;
    item.cchTextMax = kTextCapacity;
    remote.Write(&item, sizeof item);
    // A NUL is placed at the start of the text so that a call that succeeds without writing text
    // reads as empty.
    const char empty = '\0';
    remote.Write(&empty, 1, sizeof item);
    // A tab that cannot be read gives an empty caption.
    if (!SendMessageA(Control(tab_id), TCM_GETITEMA, static_cast<WPARAM>(index), remote.AsParameter())) return "";
    std::string text(kTextCapacity, '\0');
    remote.Read(&text[0], text.size(), sizeof item);
    text.resize(text.find('\0'));
    return text;
}

std::string WindowDriver::SelectedTab(int tab_id) const {
    const auto index = static_cast<int>(SendMessageA(Control(tab_id), TCM_GETCURSEL, 0, 0));
    // TCM_GETCURSEL gives -1 when no tab is selected, which reads as an empty caption.
    return index < 0 ? "" : TabCaption(tab_id, index);
}

std::vector<HWND> WindowDriver::MessageBoxes() const {
    // Only this process's visible dialogs with the program's box caption count, so the folder
    // chooser and other dialogs are left out.
    return TopLevelWindows(process_id_, kMessageBoxClass, box_caption_);
}

HWND WindowDriver::NewMessageBox(const std::vector<HWND>& known) const {
    // The first box that was not present before the action is taken.
    for (HWND box : MessageBoxes())
        if (std::find(known.begin(), known.end(), box) == known.end()) return box;
    return nullptr;
}

// Unlike NewMessageBox, a box already open also ends this wait.
HWND WindowDriver::WaitForMessageBox(DWORD timeout_ms) const {
    HWND box = nullptr;
    WaitUntil(
        [&] {
            const std::vector<HWND> boxes = MessageBoxes();
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        timeout_ms, "a message box of " + exe_name_);
    return box;
}

std::string WindowDriver::MessageText(HWND box) const {
    HWND text = MessageBoxTextControl(box);
    // An empty string when the box has no text control.
    return text ? WindowTextOf(text) : "";
}

void WindowDriver::Answer(HWND box, int button_id) const {
    HWND button = GetDlgItem(box, button_id);
    if (!button) throw std::runtime_error("the message box has no button " + std::to_string(button_id));
    // Posted as the button's click, so the box closes through its own loop; the wait below ends
    // once the window is destroyed.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button_id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    WaitUntil([&] { return !IsWindow(box); }, kReactionTimeout, "the message box to close");
}

RECT WindowDriver::ScreenRect(int id) const {
    RECT area = {};
    // Screen coordinates, frame included.
    GetWindowRect(Control(id), &area);
    return area;
}

ScreenPicture WindowDriver::LookAt(int id) const { return ScreenPicture(ScreenRect(id)); }

ScreenPicture WindowDriver::SettledLook(const RECT& area) const {
    // Pending paints are carried out, and the thread is confirmed to answer, before the first
    // picture.
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle();
    ScreenPicture picture(area);
    // Each round compares a new picture with the previous one; two equal pictures in a row end the
    // wait, and otherwise the last picture is kept after the timeout.
    PollUntil(
        [&] {
            ScreenPicture again(area);
            const bool settled = again == picture;
            picture = again;
            return settled;
        },
        kPictureSettleTimeout, kPictureSettleInterval);
    return picture;
}

// The picture holds every shown window of the program: the main window, its message boxes and
// open drop-down lists.
void WindowDriver::Capture(const std::string& bmp_path) const {
    // The mouse waits in a corner, where it lights up nothing.
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    // Brought to the front so that no other window covers the program's windows.
    SetForegroundWindow(window_);
    // The area starts empty and grows to the union of every visible top-level window of the
    // process.
    RECT area = {};
    for (HWND shown : TopLevelWindows(process_id_, "", "")) {
        RECT shown_area = {};
        GetWindowRect(shown, &shown_area);
        UnionRect(&area, &area, &shown_area);
    }
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Clipped to the primary screen's rectangle, so parts off screen are left out.
    IntersectRect(&area, &area, &screen);
    SettledLook(area).Save(bmp_path);
}

HWND WindowDriver::ClickOpeningDialog(int button_id) {
    // Dialogs of the dialog class whose caption differs from that of the message boxes.
    const auto dialogs = [&] {
        std::vector<HWND> found;
        for (HWND dialog : TopLevelWindows(process_id_, kMessageBoxClass, ""))
            if (WindowTextOf(dialog) != box_caption_) found.push_back(dialog);
        return found;
    };
    const std::vector<HWND> known = dialogs();
    // Posted: the handler stays inside the dialog until it is answered.
    PostMessageA(Control(button_id), BM_CLICK, 0, 0);
    HWND opened = nullptr;
    WaitUntil(
        [&] {
            // When several new dialogs appear, the last one found is returned.
            for (HWND dialog : dialogs())
                if (std::find(known.begin(), known.end(), dialog) == known.end()) opened = dialog;
            return opened != nullptr;
        },
        kReactionTimeout, "a dialog opened by button " + std::to_string(button_id));
    return opened;
}

void WindowDriver::ChooseFolder(HWND chooser, const std::string& path) {
    // The path goes as a pointer that the chooser reads in its own process.
    RemoteBuffer remote(process_.Get(), path.size() + 1);
    remote.Write(path.c_str(), path.size() + 1);
    DWORD_PTR result = 0;
    // With wParam TRUE, the chooser takes lParam as a path string and moves its selection there.
    if (!SendMessageTimeoutA(chooser, BFFM_SETSELECTIONA, TRUE, remote.AsParameter(), SMTO_NORMAL, kReactionTimeout,
                             &result))
        throw std::runtime_error("the folder chooser does not select " + path);
    HWND ok = GetDlgItem(chooser, IDOK);
    if (!ok) throw std::runtime_error("the folder chooser has no OK button");
    // The OK press is posted, then the wait lasts until the chooser is destroyed.
    PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    WaitUntil([&] { return !IsWindow(chooser); }, kReactionTimeout, "the folder chooser to close");
}

HWND WindowDriver::ChooseMenuItem(int item_id) {
    // Notification code 0 and no control handle mark the WM_COMMAND as a menu choice.
    return Deliver(window_, WM_COMMAND, MAKEWPARAM(item_id, 0), 0, "menu item " + std::to_string(item_id));
}
