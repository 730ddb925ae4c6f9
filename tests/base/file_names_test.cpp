#include "check.h"
#include "file_names.h"

#include <string>

// A program's name made a part of a folder name keeps its Chinese characters whole whatever the
// machine's code page: 表 and 誠 stay, a "\" of its own becomes "_".
TEST(NamePartsKeepDoubleByteCharactersWhole) {
    const struct {
        std::string text, part;
    } cases[] = {
        {"Plain Name 1.0", "Plain Name 1.0"},
        {"a\\b/c:d*e?f\"g<h>i|j\tk", "a_b_c_d_e_f_g_h_i_j_k"},
        {"\xB1\xED\xB8\xF1", "\xB1\xED\xB8\xF1"},
        {"\xD5\x5C\\\xD5\x5C", "\xD5\x5C_\xD5\x5C"},
        {"\xB1\x7C|", "\xB1\x7C_"},
        {"\xB1:", "\xB1_"},  // a lead byte without a trail byte hides no ":"
    };
    for (const auto& c : cases) {
        CONTEXT(check::Quote(c.text));
        CHECK_EQ(NamePartFrom(c.text), c.part);
    }
}
