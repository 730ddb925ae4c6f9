// "Path lies inside folder", one rule for paths and registry keys in code page 936 text.
#include "check.h"
#include "path_containment.h"

#include <string>

TEST(PathLiesInsideFolderByWholeNames) {
    const struct {
        std::string path, folder;
        bool inside, at_or_inside;
    } cases[] = {
        {"C:\\A\\B\\x", "C:\\A\\B", true, true},
        {"C:\\A\\BC", "C:\\A\\B", false, false},
        {"C:\\A\\B", "C:\\A\\B", false, true},
        {"c:\\program files\\x", "C:\\Program Files\\", true, true},  // letter case and trailing "\"
        {"C:\\A\\B\\", "C:\\A\\B", false, true},
        {"C:\\X", "C:\\", true, true},                              // a drive root
        {"C:\\A", "C:\\A\\B", false, false},
        {"C:\\A\\B", "", false, false},
        {"HKLM\\SOFTWARE\\Foo\\Bar", "hklm\\software\\foo", true, true},
        {"C:\\\xD5\x5C\\x", "C:\\\xD5\x5C", true, true},             // 誠 ends in "\"
        {"C:\\\xD5\x5C" "x", "C:\\\xD5", false, false},             // half of 誠 names nothing
        {"C:\\\xB0\x61\\x", "C:\\\xB0\x41", false, false},          // trail bytes never fold
        {"C:\\\xB1\x5C\\x", "C:\\\xB1", false, false},              // a lone lead byte is not the pair's
    };
    for (const auto& c : cases) {
        CONTEXT(check::Quote(c.path) + " in " + check::Quote(c.folder));
        CHECK_EQ(IsPathInside(c.path, c.folder), c.inside);
        CHECK_EQ(IsPathAtOrInside(c.path, c.folder), c.at_or_inside);
    }
}
