#include "console_update.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>

#include "online_update.h"
#include "update_public_key.h"

namespace {

constexpr int kDone = 0, kUpdateFailed = 4;
// A signed control file refused for its age: a replayed older one, or one past its day.
constexpr int kControlFileReplayed = 6, kControlFileExpired = 7;
// The user cancelled the run (Ctrl+C or Ctrl+Break).
constexpr int kUpdateCancelled = 8;

// The run that Ctrl+C and Ctrl+Break cancel while it lasts. The handler runs on a thread of its
// own; Cancel only sets the client's flag.
std::atomic<update::TOnlineUpdate*> g_cancellable{nullptr};

BOOL WINAPI CancelOnControlKey(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    update::TOnlineUpdate* client = g_cancellable;
    if (!client) return FALSE;
    client->Cancel();
    return TRUE;
}

// Ctrl+C and Ctrl+Break cancel client's run while this lives, instead of ending the process.
class CancelOnControlKeys {
public:
    explicit CancelOnControlKeys(update::TOnlineUpdate& client) {
        g_cancellable = &client;
        SetConsoleCtrlHandler(CancelOnControlKey, TRUE);
    }
    ~CancelOnControlKeys() {
        SetConsoleCtrlHandler(CancelOnControlKey, FALSE);
        g_cancellable = nullptr;
    }
    CancelOnControlKeys(const CancelOnControlKeys&) = delete;
    CancelOnControlKeys& operator=(const CancelOnControlKeys&) = delete;
};

class ConsoleUpdateHost : public update::UpdateHost {
public:
    ConsoleUpdateHost(bool answer_yes, const std::function<void(const std::string&)>& print)
        : answer_yes_(answer_yes), print_(print) {}

    void ShowMessage(const std::string& text) override { print_("message: " + text); }
    bool Ask(const std::string& question) override {
        print_("question: " + question + (answer_yes_ ? " -> yes (--yes)" : " -> no (answer with --yes)"));
        return answer_yes_;
    }
    void ShowHtmlDialog(const std::string& url) override { print_("skipped: HTML page " + url + " (window only)"); }
    void StartCommand(const std::string& command) override {
        print_("start: " + command);
        ShellExecuteA(nullptr, "open", command.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    void OpenUrl(const std::string& url) override { print_("skipped: browser page " + url + " (window only)"); }
    bool ShowWhatsNew(const update::WhatsNewText&) override {
        print_("skipped: what's-new text (window only)");
        return true;
    }
    bool ShowLicence(const update::LicenceText& text) override {
        print_("licence: " + text.caption + (answer_yes_ ? " -> accepted (--yes)" : " -> not accepted (answer with --yes)"));
        return answer_yes_;
    }
    void PumpMessages() override {}
    bool ShowsErrorBoxes() const override { return false; }
    HWND OwnerWindow() const override { return nullptr; }

private:
    bool answer_yes_;
    std::function<void(const std::string&)> print_;
};

}  // namespace

int RunConsoleUpdate(const ConsoleUpdateOptions& options, const std::function<void(const std::string&)>& print_line) {
    // Each line goes out as it comes, so that a script or a pipe follows the run (and can cancel it).
    const auto print = [&](const std::string& line) {
        print_line(line);
        std::fflush(stdout);
    };
    ConsoleUpdateHost host(options.answer_yes, print);
    update::TOnlineUpdate client(host);
    if (!options.url.empty()) client.URL = options.url;
    client.PublicKey.assign(update::kUpdatePublicKey, update::kUpdatePublicKey + update::kUpdatePublicKeySize);
    // The running program cannot be replaced from here: its components are only listed.
    client.ReplaceComponents = false;
    client.OnStatus = [&](const std::string& text, int, int) { print(text); };
    client.OnRunStopped = [&](const std::string& reason) { print("stopped: " + reason); };
    client.OnFileDownloaded = [&](const std::string& path) { print("downloaded: " + path); };
    client.OnDatabasePlaced = [&](const std::string& path) { print("database replaced: " + path); };

    update::UpdateOutcome outcome;
    {
        const CancelOnControlKeys cancel_keys(client);
        outcome = client.Execute();
    }
    for (const std::string& name : outcome.components_left)
        print("program component left to the window: " + name + " (start Kestrune.exe and choose 升级 to replace the program)");
    for (const update::FailedFile& file : outcome.failed) print("failed: " + file.name + ": " + file.reason);
    for (const std::string& path : outcome.placed) print("placed: " + path);
    if (outcome.cancelled) {
        print("cancelled: the update was cancelled; a file not wholly fetched was dropped");
        return kUpdateCancelled;
    }
    switch (outcome.control_file) {
        case update::ControlFileStatus::kReplayed:
            return kControlFileReplayed;
        case update::ControlFileStatus::kExpired:
            return kControlFileExpired;
        case update::ControlFileStatus::kTrusted:
            break;
        default:
            if (outcome.stopped.empty()) print("failed: no control file");
            return kUpdateFailed;
    }
    // A run stopped after the control file was trusted (a folder token or the log) did not finish.
    if (!outcome.stopped.empty()) return kUpdateFailed;
    if (outcome.declined) {
        print("declined: nothing was downloaded (answer with --yes)");
        return kDone;
    }
    if (outcome.selected.empty()) {
        print("no update");
        return kDone;
    }
    return outcome.failed.empty() ? kDone : kUpdateFailed;
}
