// The one double-byte step, the same on every machine: these run natively on Linux, where no
// ANSI code page exists, and under Wine, with the same results.
#include "check.h"
#include "cp936_text.h"

#include <string>

// "\xB1\xED" is 表, "\xD5\x5C" is 誠 (its trail byte is "\"), "\xB1\x7C" has "|" for its trail byte.
TEST(ADoubleByteCharacterIsALeadByteAndATrailByte) {
    const struct {
        std::string text;
        std::size_t length;  // of the character at 0
    } cases[] = {
        {"a", 1},
        {"\xB1\xED", 2},
        {"\xD5\x5C" "x", 2},
        {"\xB1\x7C", 2},
        {"\x81\x40", 2},            // the lowest lead and trail bytes
        {"\xFE\xFE", 2},            // the highest
        {"\xB1", 1},                // a lead byte at the end
        {"\xB1\x7F", 1},            // 0x7F is no trail byte
        {"\xB1\x3A", 1},            // nor ":" (below 0x40)
        {"\xB1\xFF", 1},            // nor 0xFF
        {"\x80\x5C", 1},            // 0x80 and 0xFF lead nothing
        {"\xFF\x5C", 1},
    };
    for (const auto& c : cases) {
        CONTEXT(check::Quote(c.text));
        CHECK_EQ(CharacterLength(c.text, 0), c.length);
        CHECK_EQ(NextCharacter(c.text, 0), c.length);
    }
}

TEST(SearchesNeverStopAtATrailByte) {
    const std::string path = "C:\\\xD5\x5C\\\xB1\x7C|x";
    CHECK_EQ(FindCharacter(path, '\\'), std::size_t{2});
    CHECK_EQ(FindCharacter(path, '\\', 3), std::size_t{5});
    CHECK_EQ(FindCharacter(path, '|'), std::size_t{8});
    CHECK_EQ(FindLastCharacter(path, '\\'), std::size_t{5});
    CHECK_EQ(FindLastCharacter("\xD5\x5C", '\\'), std::string::npos);
    CHECK(!EndsWithCharacter("C:\\\xD5\x5C", '\\'));
    CHECK(EndsWithCharacter("C:\\\xD5\x5C\\", '\\'));
    CHECK(EndsWithCharacter("\xB1\x3A", ':'));  // no trail byte: ":" stands alone
}
