// The control file's age: its serial against the highest one accepted, and its expiry day
// against today. A replayed older file must be refused; a file from before serials and expiry
// dates (none of either) must still be accepted.
#include <string>

#include "check.h"
#include "control_file_freshness.h"

using namespace update;

namespace {

// Builds the UpdateTime for a calendar day at the given hour, with minutes and seconds zero. The
// encoding itself is checked, so an impossible date fails the test instead of quietly giving time
// 0.
UpdateTime Day(int year, int month, int day, int hour = 0) {
    UpdateTime time = 0;
    CHECK(EncodeUpdateTime(year, month, day, hour, 0, 0, time));
    return time;
}

}  // namespace

// ParseSerial takes only plain decimal digits, at most ten of them, with a value up to 4294967295.
// Leading zeros count toward the ten, so "0042" is 42 while "00000000001" is refused. Signs, a hex
// prefix, inner blanks, trailing letters and the empty text are all refused.
TEST(a_serial_is_a_plain_decimal_number_of_32_bits) {
    const struct {
        const char* text;
        bool read;
        uint32_t serial;
    } cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"0042", true, 42},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"00000000001", false, 0},  // eleven digits: more than any serial needs
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"0x10", false, 0},
        {"1 2", false, 0},
        {"12a", false, 0},
    };
    for (const auto& row : cases) {
        CONTEXT(row.text);
        // 99 is a sentinel: a refused text must leave the output untouched, and a read one must
        // overwrite it.
        uint32_t serial = 99;
        CHECK_EQ(ParseSerial(row.text, serial), row.read);
        CHECK_EQ(serial, row.read ? row.serial : 99u);
    }
}

// A missing serial counts as serial 0, so it is refused as soon as any serial above 0 has been
// accepted. An equal serial is fresh. A lower serial that has also expired is reported as the
// replay. Dates read day first, so "12/31/2026" has no month 31 and is unreadable. Key names match
// in any case, but only within the [update] section.
TEST(a_control_file_is_fresh_unless_older_than_the_accepted_one_or_past_its_day) {
    // Midnight at the start of 12 December 2026: an expiry on that day is still fresh, and one on
    // the 11th has passed.
    const UpdateTime today = Day(2026, 12, 12);
    const struct {
        const char* name;
        std::string update;
        uint32_t highest_accepted;
        Freshness freshness;
        uint32_t serial;
    } cases[] = {
        {"neither key, nothing accepted", "unconditional=1", 0, Freshness::kFresh, 0},
        {"neither key after serial 3: a file from before serials, replayed", "unconditional=1", 3,
         Freshness::kOlderThanAccepted, 0},
        {"higher serial", "serial=4", 3, Freshness::kFresh, 4},
        {"equal serial: the same file fetched again", "serial=3", 3, Freshness::kFresh, 3},
        {"lower serial", "serial=2", 3, Freshness::kOlderThanAccepted, 2},
        {"lower serial, also expired: the replay is named", "serial=2\nexpires=01/01/2020", 3,
         Freshness::kOlderThanAccepted, 2},
        {"highest serial of all", "serial=4294967295", 4294967295u, Freshness::kFresh, 4294967295u},
        {"serial in another section", "[application]\nserial=9", 3, Freshness::kOlderThanAccepted, 0},
        {"key names in any case", "SERIAL=5\nExpires=12/12/2026", 5, Freshness::kFresh, 5},
        {"unreadable serial", "serial=five", 0, Freshness::kUnreadableSerial, 0},
        {"negative serial", "serial=-1", 0, Freshness::kUnreadableSerial, 0},
        {"expires today: good through the day", "serial=5\nexpires=12/12/2026", 5, Freshness::kFresh, 5},
        {"expires tomorrow", "expires=13/12/2026", 0, Freshness::kFresh, 0},
        {"expired yesterday", "serial=5\nexpires=11/12/2026", 5, Freshness::kExpired, 5},
        {"expired long ago, two-digit year", "expires=1/1/20", 0, Freshness::kExpired, 0},
        {"expiry month first", "expires=12/31/2026", 0, Freshness::kUnreadableExpiry, 0},
        {"expiry not a date", "expires=never", 0, Freshness::kUnreadableExpiry, 0},
        {"expiry with a time", "expires=12/12/2026 12:00", 0, Freshness::kUnreadableExpiry, 0},
    };
    for (const auto& row : cases) {
        CONTEXT(row.name);
        const FreshnessVerdict verdict =
            JudgeFreshness(IniText::Parse("[update]\n" + row.update), row.highest_accepted, today);
        CHECK(verdict.freshness == row.freshness);
        CHECK_EQ(verdict.serial, row.serial);
    }
    // The verdict carries the texts as written, for the refusal's message.
    const FreshnessVerdict expired = JudgeFreshness(IniText::Parse("[update]\nexpires= 1/1/2020 "), 0, today);
    CHECK_EQ(expired.expires_text, "1/1/2020");
    CHECK_EQ(JudgeFreshness(IniText::Parse("[update]\nserial=x1"), 0, today).serial_text, "x1");
}

// The format is two-digit day, two-digit month and four-digit year, separated by slashes. Parsing
// that text back must give a time that formats to the same text. Leap days and the year 9999 are
// included.
TEST(an_expiry_date_is_written_as_it_is_read_back) {
    const struct {
        UpdateTime time;
        const char* text;
    } cases[] = {
        {Day(2027, 1, 5), "05/01/2027"},
        {Day(2026, 12, 31, 23), "31/12/2026"},  // the date of a time, whatever its hour
        {Day(2028, 2, 29), "29/02/2028"},
        {Day(9999, 12, 31), "31/12/9999"},
    };
    for (const auto& row : cases) {
        CONTEXT(row.text);
        CHECK_EQ(FormatControlFileDate(row.time), row.text);
        UpdateTime read = 0;
        CHECK(ParseControlFileDate(row.text, read));
        CHECK_EQ(FormatControlFileDate(read), row.text);
    }
    // A time just before 1 January of year 1 has no date to write, and formats as the empty text.
    CHECK_EQ(FormatControlFileDate(Day(1, 1, 1) - 1), "");
}
