// The front end's host as a run on a worker thread meets it: every box, dialog, command and page
// is shown on the window's thread through the invoker, the worker waiting for the answer. The
// worker pumps no messages: the window's thread runs its own loop meanwhile.
#pragma once

#include "main_thread_invoker.h"
#include "update_host.h"

namespace update {

class WindowThreadHost : public UpdateHost {
public:
    WindowThreadHost(UpdateHost& host, MainThreadInvoker& invoker) : host_(host), invoker_(invoker) {}
    void ShowMessage(const std::string& text) override;
    bool Ask(const std::string& question) override;
    void ShowHtmlDialog(const std::string& url) override;
    void StartCommand(const std::string& command) override;
    void OpenUrl(const std::string& url) override;
    bool ShowWhatsNew(const WhatsNewText& text) override;
    bool ShowLicence(const LicenceText& text) override;
    void PumpMessages() override {}
    bool ShowsErrorBoxes() const override { return host_.ShowsErrorBoxes(); }
    HWND OwnerWindow() const override { return host_.OwnerWindow(); }

private:
    UpdateHost& host_;
    MainThreadInvoker& invoker_;
};

}  // namespace update
