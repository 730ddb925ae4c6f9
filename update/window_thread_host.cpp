/*
 * Forwards each host call to the wrapped host through the invoker and returns its answer. The
 * lambdas capture by reference, which holds only because the worker waits for the window's thread
 * to finish each call.
 */
#include "window_thread_host.h"

namespace update {

void WindowThreadHost::ShowMessage(const std::string& text) {
    invoker_.Invoke([&] { host_.ShowMessage(text); });
}

bool WindowThreadHost::Ask(const std::string& question) {
    bool yes = false;
    // The answer is written on the window's thread and read here only after Invoke has returned.
    invoker_.Invoke([&] { yes = host_.Ask(question); });
    return yes;
}

void WindowThreadHost::ShowHtmlDialog(const std::string& url) {
    invoker_.Invoke([&] { host_.ShowHtmlDialog(url); });
}

void WindowThreadHost::StartCommand(const std::string& command) {
    invoker_.Invoke([&] { host_.StartCommand(command); });
}

void WindowThreadHost::OpenUrl(const std::string& url) {
    invoker_.Invoke([&] { host_.OpenUrl(url); });
}

bool WindowThreadHost::ShowWhatsNew(const WhatsNewText& text) {
    bool ok = false;
    // The flag stays false unless the wrapped host's call sets it.
    invoker_.Invoke([&] { ok = host_.ShowWhatsNew(text); });
    return ok;
}

bool WindowThreadHost::ShowLicence(const LicenceText& text) {
    bool accepted = false;
    invoker_.Invoke([&] { accepted = host_.ShowLicence(text); });
    return accepted;
}

}  // namespace update
