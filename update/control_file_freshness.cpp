/*
 * Parses serial= and expires= from the [update] section and judges a control file against the
 * highest accepted serial and today's date.
 */
#include "control_file_freshness.h"

namespace update {

const char kFreshnessSection[] = "update";
const char kSerialKey[] = "serial";
const char kExpiresKey[] = "expires";

bool ParseSerial(const std::string& text, uint32_t& serial) {
    // Ten digits at most, so the uint64_t cannot overflow. Ten-digit values above 4294967295 are
    // rejected after the loop.
    if (text.empty() || text.size() > 10) return false;
    uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFull) return false;
    serial = static_cast<uint32_t>(number);
    return true;
}

FreshnessVerdict JudgeFreshness(const IniText& control, uint32_t highest_accepted, UpdateTime today) {
    FreshnessVerdict verdict;
    verdict.serial_text = control.String(kFreshnessSection, kSerialKey);
    verdict.expires_text = control.String(kFreshnessSection, kExpiresKey);
    // The checks run in order: an unreadable serial, then a replay, then the expiry. With serial=
    // absent the serial stays 0, so once any serial above 0 has been accepted, such a file is
    // judged older.
    if (!verdict.serial_text.empty() && !ParseSerial(verdict.serial_text, verdict.serial))
        verdict.freshness = Freshness::kUnreadableSerial;
    else if (verdict.serial < highest_accepted)
        verdict.freshness = Freshness::kOlderThanAccepted;
    else if (!verdict.expires_text.empty()) {
        UpdateTime expires = 0;
        if (!ParseControlFileDate(verdict.expires_text, expires))
            verdict.freshness = Freshness::kUnreadableExpiry;
        else if (IsEarlier(expires, today))
            verdict.freshness = Freshness::kExpired;
    }
    return verdict;
}

}  // namespace update
