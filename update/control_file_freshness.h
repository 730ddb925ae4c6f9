// How fresh a signed control file is. A signature proves only who wrote a file, not when: an old
// file replayed by a mirror or an attacker still verifies and may announce older files. So the
// maker's tool numbers each signing in [update] serial= and may give the last day the file is
// good for in [update] expires=; both are covered by the signature. The client refuses a serial
// below the highest it accepted before, and a file whose day has passed.
#pragma once

#include <cstdint>
#include <string>

#include "ini_text.h"
#include "update_dates.h"

namespace update {

extern const char kFreshnessSection[];  // "update"
extern const char kSerialKey[];         // "serial"
extern const char kExpiresKey[];        // "expires"

// Decimal digits only, 0 to 4294967295; false for anything else (a sign, hex, blanks inside).
bool ParseSerial(const std::string& text, uint32_t& serial);

enum class Freshness {
    kFresh,              // act on it (an equal serial is the same file fetched again)
    kOlderThanAccepted,  // its serial is below the highest accepted: a replayed older file
    kExpired,            // its expires= day lies before today
    kUnreadableSerial,   // serial= is there but no serial
    kUnreadableExpiry,   // expires= is there but no date dd/mm/yyyy
};

struct FreshnessVerdict {
    Freshness freshness = Freshness::kFresh;
    uint32_t serial = 0;  // the file's; 0 without serial= (files signed before serials existed)
    std::string serial_text, expires_text;  // as the file writes them
};

// A file without serial= counts as serial 0, one without expires= never expires. today is the
// current date at midnight; the file is good through its expires day.
FreshnessVerdict JudgeFreshness(const IniText& control, uint32_t highest_accepted, UpdateTime today);

}  // namespace update
