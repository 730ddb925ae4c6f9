// The last step before a verified control file is acted on: it must not be older than one this
// user accepted before, nor past its expiry day. Its serial is remembered once it passes.
#include <windows.h>

#include "accepted_serial_win.h"
#include "control_file_freshness.h"
#include "online_update.h"
#include "status_messages.h"

namespace update {

namespace {

constexpr int kStatusReplayed = 977;       // "... 序号 %s"
constexpr int kStatusExpired = 978;        // "... expires=%s"
constexpr int kStatusUnreadableAge = 979;  // "... %s 无法读取 ..."
constexpr int kCodeRefused = 2;

// The date in UTC, as the release tool writes expires=.
UpdateTime TodayInUtc() {
    SYSTEMTIME now = {};
    GetSystemTime(&now);
    UpdateTime today = 0;
    EncodeUpdateTime(now.wYear, now.wMonth, now.wDay, 0, 0, 0, today);
    return today;
}

}  // namespace

void TOnlineUpdate::RefuseControlFile(ControlFileStatus status, int number, const std::string& argument) {
    outcome_.control_file = status;  // first: a log that cannot be written throws from Status
    Status(number, argument, kCodeRefused);
    StopRun(StatusText(number, argument) + ", 本次升级未做任何改动");
}

bool TOnlineUpdate::AcceptFreshControlFile() {
    const uint32_t highest = HighestAcceptedSerial();
    const FreshnessVerdict verdict = JudgeFreshness(control_, highest, TodayInUtc());
    switch (verdict.freshness) {
        case Freshness::kFresh:
            RememberAcceptedSerial(verdict.serial);
            return true;
        case Freshness::kOlderThanAccepted:
            RefuseControlFile(ControlFileStatus::kReplayed, kStatusReplayed,
                              std::to_string(verdict.serial) + " 低于已接受的 " + std::to_string(highest));
            return false;
        case Freshness::kExpired:
            RefuseControlFile(ControlFileStatus::kExpired, kStatusExpired, verdict.expires_text);
            return false;
        case Freshness::kUnreadableSerial:
            RefuseControlFile(ControlFileStatus::kUntrusted, kStatusUnreadableAge,
                              std::string(kSerialKey) + "=" + verdict.serial_text);
            return false;
        case Freshness::kUnreadableExpiry:
            RefuseControlFile(ControlFileStatus::kUntrusted, kStatusUnreadableAge,
                              std::string(kExpiresKey) + "=" + verdict.expires_text);
            return false;
    }
    return false;
}

}  // namespace update
