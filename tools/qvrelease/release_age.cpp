/*
 * Turns the control file's serial= and expires= into what signing writes and what checking
 * reports. AgeValues and AgeFault both parse the text and ask update::JudgeFreshness for a verdict
 * against the date from TodayInUtc. AgeValues throws on anything signing must not pass over, while
 * AgeFault returns the same cases as text.
 */
#include "release_age.h"

#include <ctime>
#include <stdexcept>

#include "control_file_freshness.h"
#include "ini_text.h"

namespace {

// Builds the name of a key for messages: the freshness section's name in brackets, a blank, then
// the key.
std::string UpdateKey(const char* key) { return "[" + std::string(update::kFreshnessSection) + "] " + key; }

}  // namespace

update::UpdateTime TodayInUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc = {};
    // gmtime_r fills the given struct rather than a shared one.
    gmtime_r(&now, &utc);
    update::UpdateTime today = 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the additions; the time of day is left at
    // midnight.
    update::EncodeUpdateTime(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, 0, 0, 0, today);
    return today;
}

SectionValues AgeValues(const std::string& control_text, const SigningAge& age, update::UpdateTime today) {
    const update::FreshnessVerdict file = update::JudgeFreshness(update::IniText::Parse(control_text), 0, today);
    // Refused even when --serial is given, so signing never overwrites a serial it could not read.
    if (file.freshness == update::Freshness::kUnreadableSerial)
        throw std::runtime_error(UpdateKey(update::kSerialKey) + "=" + file.serial_text +
                                 " is no serial (decimal, 0 to 4294967295)");
    uint32_t serial = 0;
    if (age.serial) {
        // A given serial may equal the file's but not be below it; a file serial of 7 accepts
        // --serial 7 or 9 and refuses 6.
        if (*age.serial < file.serial)
            throw std::runtime_error("--serial " + std::to_string(*age.serial) + " is below the control file's serial " +
                                     std::to_string(file.serial) + ": clients that accepted it would refuse this one");
        serial = *age.serial;
    } else {
        // Without --serial the file's serial is raised by one, e.g. 7 becomes 8; at UINT32_MAX the
        // addition would wrap to 0, so that case is refused.
        if (file.serial == UINT32_MAX)
            throw std::runtime_error(UpdateKey(update::kSerialKey) + " is 4294967295: no serial is left above it");
        serial = file.serial + 1;
    }
    SectionValues values{update::kFreshnessSection, {{update::kSerialKey, std::to_string(serial)}}};
    // A given --valid-days replaces whatever expires= the file had, so an unreadable or passed
    // date is an error only when no days are given.
    if (age.valid_days) {
        values.values.push_back({update::kExpiresKey, update::FormatControlFileDate(today + *age.valid_days)});
    } else if (file.freshness == update::Freshness::kUnreadableExpiry) {
        throw std::runtime_error(UpdateKey(update::kExpiresKey) + "=" + file.expires_text +
                                 " is no date dd/mm/yyyy; give --valid-days DAYS or change it");
    } else if (file.freshness == update::Freshness::kExpired) {
        throw std::runtime_error(UpdateKey(update::kExpiresKey) + "=" + file.expires_text +
                                 " has passed: clients would refuse the file; give --valid-days DAYS or change it");
    }
    return values;
}

std::string AgeFault(const std::string& control_text, update::UpdateTime today, std::string* summary) {
    const update::FreshnessVerdict file = update::JudgeFreshness(update::IniText::Parse(control_text), 0, today);
    *summary = UpdateKey(update::kSerialKey) + "=" + file.serial_text +
               (file.expires_text.empty() ? ", no expires=" : ", expires=" + file.expires_text);
    // Only these three verdicts are faults here; any other verdict goes on to the serial check
    // below.
    switch (file.freshness) {
        case update::Freshness::kUnreadableSerial:
            return "the serial cannot be read (decimal, 0 to 4294967295)";
        case update::Freshness::kUnreadableExpiry:
            return "the expiry date cannot be read (dd/mm/yyyy)";
        case update::Freshness::kExpired:
            return "the file has expired: clients refuse it";
        default:
            break;
    }
    // A missing serial= is not an unreadable one, so it is caught separately; it is a fault
    // because signing always writes a serial.
    if (file.serial_text.empty()) return "no serial: sign the folder again";
    return "";
}
