/*
 * Sends numbered statuses to the log file and to the run's status handler, and turns system and
 * WinInet error codes into readable text. Report gets its text from StatusText and appends a
 * timestamped line through AppendLogLine when logging is on. It then hands the text to on_status
 * through OnWindowThread. ReportSystemError feeds the last error through InternetErrorText into
 * that same path. The log name is one process-wide string: SetLogFileName replaces it, and
 * LogFilePath reads it on every write.
 */
#include "status_report.h"

#include <wininet.h>

#include <stdexcept>

#include "folder_lookup_win.h"
#include "status_messages.h"
#include "win32/handles.h"

namespace update {

namespace {

// The number of the "System error : %s" entry in the status table.
constexpr int kSystemError = 976;
constexpr DWORD kMessageCapacity = 1025;

// A function-local static, created on first use, so the default name exists before any caller sets
// one.
std::string& HeldLogFileName() {
    static std::string name = "QV_update.LOG";
    return name;
}

// The user's date and time separators, for the log line.
char LocaleSeparator(LCTYPE type, char fallback) {
    char text[8] = {};
    // GetLocaleInfoA counts the terminating null, so a result above 1 means at least one
    // character. Only the first character is kept.
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text) > 1 ? text[0] : fallback;
}

std::string ServerResponseText() {
    DWORD code = 0, length = kMessageCapacity;
    char text[kMessageCapacity] = {};
    // length goes in as the buffer size. When the call fails, the answer is empty rather than an
    // error.
    return InternetGetLastResponseInfoA(&code, text, &length) ? std::string(text) : "";
}

// WinInet's own message table first; codes it does not hold (a socket or file error reaching
// WinInet's caller) come from the system's.
std::string MessageTableText(DWORD error) {
    char text[kMessageCapacity] = {};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       GetModuleHandleA("wininet.dll"), error, 0, text, kMessageCapacity, nullptr);
    // FormatMessageA returns 0 on failure, which leaves message empty so the "error N" fallback
    // applies.
    std::string message(text, length);
    // System texts end in CR LF and sometimes a space; trimming them keeps each log entry on one
    // line.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : message;
}

}  // namespace

std::string InternetErrorText(DWORD error) {
    return error == ERROR_INTERNET_EXTENDED_ERROR ? ServerResponseText() : MessageTableText(error);
}

void SetLogFileName(const std::string& name) { HeldLogFileName() = name; }

std::string LogFilePath() {
    const std::string& name = HeldLogFileName();
    // A separator or a drive colon makes the name a path that is used unchanged. A bare name such
    // as "QV_update.LOG" is appended to whatever DocumentsFolder returns.
    if (name.find_first_of("\\/:") != std::string::npos) return name;
    const std::string documents = DocumentsFolder();
    return documents.empty() ? "" : documents + name;
}

void StatusReporter::AppendLogLine(const std::string& text) {
    const std::string path = LogFilePath();
    // An unknown documents folder is thrown as an error rather than skipped, so a caller with
    // logging on learns of it.
    if (path.empty()) throw std::runtime_error("cannot write the update log: the documents folder is unknown");
    // Appending only: every write lands at the end, whoever else has the log open.
    KernelHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::string line = text + "\r\n";
    DWORD written = 0;
    // A short write counts as a failure too, so a partly written line is still reported.
    if (!file.IsOpen() || !WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size())
        throw std::runtime_error("cannot write the update log " + path + " (error " + std::to_string(GetLastError()) +
                                 ")");
}

void StatusReporter::Report(int number, const std::string& argument, int status_code, int error_code) {
    const std::string text = StatusText(number, argument);
    if (logging) {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        const LogTime time{now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute, now.wSecond};
        // If this throws, on_status below is never reached: with logging on, an unwritable log
        // also keeps the status from the handler.
        AppendLogLine(FormatLogLine(time, LocaleSeparator(LOCALE_SDATE, '/'), LocaleSeparator(LOCALE_STIME, ':'),
                                    number, text, status_code, error_code));
    }
    if (on_status) OnWindowThread([&] { on_status(text, status_code, error_code); });
}

void StatusReporter::OnWindowThread(const std::function<void()>& work) {
    if (on_window_thread)
        on_window_thread(work);
    else
        work();
}

void StatusReporter::ReportSystemError() {
    // Read first, before any other call here can overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (error == 0) return;
    const std::string text = InternetErrorText(error);
    // This happens for an extended error when the server gave no answer; nothing is reported then.
    if (text.empty()) return;
    Report(kSystemError, text, 1, static_cast<int>(error));
    // The box comes after Report, so a log error thrown there skips the box as well.
    if (error_boxes) OnWindowThread([&] { MessageBoxA(owner, text.c_str(), "Kestrune", MB_OK | MB_ICONERROR); });
}

StatusSink StatusReporter::Sink() {
    // Captures this, so the sink must not be called once the reporter is gone.
    return [this](int number, const std::string& argument, int status_code, int error_code) {
        Report(number, argument, status_code, error_code);
    };
}

}  // namespace update
