// The names leftovers are recognised by: what a display name, a publisher and a program file
// give, which names are too common to go by, and how names compare.
#include <string>

#include "check.h"
#include "leftover_names.h"
#include "task_definition.h"

TEST(DisplayNamesLoseTheirVersionAndPlatform) {
    const struct {
        const char* display_name;
        const char* product;
    } cases[] = {
        {"Brightfern 记事本", "Brightfern 记事本"},
        {"Brightfern 记事本 1.4.2", "Brightfern 记事本"},
        {"7-Zip 23.01 (x64)", "7-Zip"},
        {"Quillmoss Notes v3 (64-bit)", "Quillmoss Notes"},
        {"Tidewhistle Calculator 2024 - x86", "Tidewhistle Calculator"},
        {"Larchmere 日历 (32 位)", "Larchmere 日历"},
        {"  Notepad++  ", "Notepad++"},
        {"2048", "2048"},  // a name that is a number keeps it
        {"Word 2016 Viewer", "Word 2016 Viewer"},  // only trailing words go
    };
    for (const auto& c : cases) {
        check::Context row(c.display_name);
        CHECK_EQ(ProductNameOf(c.display_name), std::string(c.product));
    }
}

TEST(PublishersLoseTheirLegalForm) {
    const struct {
        const char* publisher;
        const char* name;
    } cases[] = {
        {"Quillmoss Software, Inc.", "Quillmoss Software"},
        {"Brightfern Labs Ltd", "Brightfern Labs"},
        {"Tidewhistle Works GmbH", "Tidewhistle Works"},
        {"Acme Corp.", "Acme"},
        {"Larchmere Co., Ltd.", "Larchmere"},
        {"北京灰雀科技有限公司", "北京灰雀科技"},
        {"Incline", "Incline"},        // a name that ends like a suffix is no suffix
        {"Blinc", "Blinc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        check::Context row(c.publisher);
        CHECK_EQ(PublisherNameOf(c.publisher), std::string(c.name));
    }
}

TEST(ProgramFilesNameTheProgramUnlessEveryInstallerHasThem) {
    CHECK_EQ(ExecutableNameOf("brightfern.exe"), std::string("brightfern"));
    CHECK_EQ(ExecutableNameOf("QuillMoss.EXE"), std::string("QuillMoss"));
    for (const char* generic : {"unins000.exe", "uninstall.exe", "Uninst.exe", "setup.exe", "Update.exe", "helper.exe"}) {
        check::Context row(generic);
        CHECK_EQ(ExecutableNameOf(generic), std::string());
    }
}

TEST(OnlyDistinctiveNamesRecogniseByThemselves) {
    const struct {
        const char* name;
        bool distinctive;
    } cases[] = {
        {"Brightfern", true}, {"Brightfern 记事本", true}, {"记事本工具箱", true},
        {"Data", false},      {"Config", false},          {"Update", false},      {"Common", false},
        {"Common Files", false}, {"Microsoft", false},    {"Acme", false},        // four characters
        {"记事本", false},    {"灰雀科技", false},  // four characters or fewer, double-byte counted once
        {"A-c.m_e", false},   // separators do not count
        {"Acme2", true},
    };
    for (const auto& c : cases) {
        check::Context row(c.name);
        CHECK_EQ(IsDistinctiveName(c.name), c.distinctive);
    }
}

TEST(NamesCompareWithoutCaseAndSeparators) {
    CHECK(SameName("brightfern notes", "Brightfern_Notes"));
    CHECK(SameName("BRIGHTFERN-NOTES", "Brightfern.Notes"));
    CHECK(SameName("Brightfern 记事本", "brightfern记事本"));
    CHECK(!SameName("Brightfern Notes Plus", "Brightfern Notes"));
    CHECK(!SameName("Brightfern", ""));
    // A trail byte that is a blank's or a separator's code is part of its character.
    CHECK(!SameName("\x81\x5f" "x", "\x81" "x"));
}

TEST(ConfidenceWordsReadBack) {
    for (const Confidence level : {Confidence::kHigh, Confidence::kMedium, Confidence::kLow}) {
        Confidence read = Confidence::kLow;
        CHECK(ParseConfidence(ConfidenceWord(level), read));
        CHECK_EQ(read, level);
    }
    Confidence unchanged = Confidence::kMedium;
    CHECK(!ParseConfidence("HIGH", unchanged));
    CHECK_EQ(RuleOf(Evidence::kRegisteredFolder).level, Confidence::kHigh);
    CHECK_EQ(RuleOf(Evidence::kExecutableName).level, Confidence::kLow);
}

TEST(TaskDefinitionsGiveTheProgramsTheirActionsStart) {
    const struct {
        const char* xml;
        StringList commands;
    } cases[] = {
        {"<Task><Actions><Exec><Command>C:\\Program Files\\Marrowby\\sync.exe</Command>"
         "<Arguments>/quiet</Arguments></Exec></Actions></Task>",
         {"C:\\Program Files\\Marrowby\\sync.exe"}},
        // Quoted, padded, entities, several actions, a COM handler action without a command.
        {"<Actions><Exec><Command>\n  \"%ProgramFiles%\\A &amp; B\\a.exe\"  </Command></Exec>"
         "<ComHandler><ClassId>{0}</ClassId></ComHandler><Exec><Command>b.exe</Command></Exec></Actions>",
         {"%ProgramFiles%\\A & B\\a.exe", "b.exe"}},
        {"<Actions><Exec/></Actions>", {}},
        {"<Actions><Exec><Command>cut short", {}},
        {"", {}},
    };
    for (const auto& row : cases) {
        check::Context context(row.xml);
        CHECK(TaskCommands(row.xml) == row.commands);
    }
}
