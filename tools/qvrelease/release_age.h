// The control file's age as the release tool writes it into [update]: serial=, raised at every
// signing so that clients refuse an older file replayed in its place, and expires=, the last day
// (UTC) the file may be acted on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "release_folder.h"
#include "update_dates.h"

struct SigningAge {
    std::optional<uint32_t> serial;  // --serial: exactly this one, never below the file's own
    std::optional<int> valid_days;   // --valid-days: expires= that many days after today
};

constexpr int kLongestValidity = 3650;  // days; beyond ten years an expiry date means nothing

// The current date (UTC) at midnight.
update::UpdateTime TodayInUtc();

// The [update] values a signing writes: serial= one above the file's serial (a file without one
// counts as 0) or the one given, and expires= when days are given. Throws std::runtime_error
// naming the fault: a serial or expires= the program cannot read, a given serial below the
// file's, no serial left above it, an expires= of the file that has passed.
SectionValues AgeValues(const std::string& control_text, const SigningAge& age, update::UpdateTime today);

// "" when the program reads serial= and expires= of the control text and the file has not
// expired; summary says what they are.
std::string AgeFault(const std::string& control_text, update::UpdateTime today, std::string* summary);
