/*
 * Checks the TQX engine's own state handling: how its constructor derives the application, package
 * and working paths, that Initialize drops every callback slot and cleanup list, which type codes
 * ClearSoftwareList accepts, and how UnpackDatabase and Finalize replace and remove the working
 * folder. Most tests build an EngineFixture and write database files before calling the engine.
 * The last two build an engine on scoped temporary folders and feed it packages made by PackageOf.
 */
#include <windows.h>

#include "category_files.h"
#include "check.h"
#include "cleanup_selection.h"
#include "engine_fixture.h"
#include "errors.h"
#include "file_system.h"
#include "fixtures.h"
#include "package_writer.h"
#include "tqx.h"

namespace {

int CountCalls(const char*) { return 0; }

// Builds package bytes holding a single entry under the given name, written by AppendStoredFile.
std::string PackageOf(const std::string& name, const std::string& contents) {
    std::string package;
    AppendStoredFile(package, name, contents);
    return package;
}

}  // namespace

TEST(ConstructorFormsTheThreePaths) {
    // Both spellings, with and without a trailing backslash, must give the same paths: the
    // application folder gains exactly one separator, and the working folder sits under the
    // temporary one without a doubled separator.
    for (const auto& folders : {std::make_pair("C:\\App", "C:\\Temp"), std::make_pair("C:\\App\\", "C:\\Temp\\")}) {
        CONTEXT(folders.first);
        TQX engine(folders.first, folders.second);
        CHECK_EQ(engine.AppDir, std::string("C:\\App\\"));
        CHECK_EQ(engine.PackageFile, std::string("C:\\App\\REZ.hdb3"));
        CHECK_EQ(engine.WorkDir, std::string("C:\\Temp\\SID_UP"));
        CHECK_EQ(engine.SelectedIndex, -1);
        CHECK(!engine.Analyzing && !engine.Uninstalling);
        CHECK(engine.SoftwareType.empty() && engine.SoftwareSubType.empty() && engine.SoftwareOS.empty());
    }
}

TEST(InitializeEmptiesSlotsAndLists) {
    EngineFixture f;
    f.ConnectAllSlots();
    f.WriteProgram({});
    CleanupSelection selection;
    selection.related_dirs = FoundItems({"C:\\x"});
    // Puts C:\x into the directory list, so its emptiness after Initialize shows the list was
    // cleared and not merely never filled.
    FillCleanupLists(f.engine, selection);
    f.engine.Initialize();
    for (TQXCallback slot : {f.engine.OnSoftwareItem, f.engine.OnInstalledPath, f.engine.OnProcessRun,
                             f.engine.OnCoreFile, f.engine.OnRelatedDir, f.engine.OnAXCLSID, f.engine.OnSysFile,
                             f.engine.OnNewReg, f.engine.OnShellLink, f.engine.OnCleanInfo})
        CHECK(slot == nullptr);
    CHECK(f.engine.WorkLists().DirList.empty() && f.engine.SoftwareListOf("SW")->empty());
}

TEST(ClearSoftwareListTakesOnlyTheThreeCodes) {
    EngineFixture f;
    f.ConnectAllSlots();
    const StringList types = {"MW", "SW", "NM"};
    for (const std::string& type : types) {
        f.WriteFile("SID_" + type + "_LI.hdb", {type + "1|程序|Photo Tools|1.0|5.1|6.1|32位"});
        CHECK(f.engine.ListSoftware(type, kFilterAll, kFilterAll));
    }
    const auto filled = [&f](const std::string& type) { return !f.engine.SoftwareListOf(type)->empty(); };
    // An unknown code and a lower-case spelling of a real one must both leave all three lists as
    // they were.
    f.engine.ClearSoftwareList("XY");
    f.engine.ClearSoftwareList("mw");
    CHECK(filled("MW") && filled("SW") && filled("NM"));
    f.engine.ClearSoftwareList("SW");
    CHECK(!filled("SW") && filled("MW") && filled("NM"));
    CHECK_EQ(*f.engine.SoftwareListOf("NM"), StringList{"NM1|程序|Photo Tools|1.0|5.1|6.1|32位"});
    // Lookup is case-sensitive too: a lower-case code finds no list at all and gives null, not an
    // empty list.
    CHECK(f.engine.SoftwareListOf("nm") == nullptr);
}

TEST(UnpackDatabaseAndFinalizeOwnTheWorkingFolder) {
    ScopedTempFolder app, temp;
    TQX engine(app.Path(), temp.Path());
    engine.Initialize();

    // No package: false, and a working folder left by another instance stays untouched.
    CreateDirectories(engine.WorkDir);
    WriteFile(JoinPath(engine.WorkDir, "other.hdb"), "x");
    CHECK(!engine.UnpackDatabase());
    CHECK(FileExists(JoinPath(engine.WorkDir, "other.hdb")));

    WriteFile(engine.PackageFile, PackageOf("SID_SW_LI.hdb", "contents"));
    CHECK(engine.UnpackDatabase());
    // Once a package exists, unpacking replaces the whole working folder, so the other instance's
    // file is gone.
    CHECK(!FileExists(JoinPath(engine.WorkDir, "other.hdb")));
    CHECK_EQ(ReadFile(JoinPath(engine.WorkDir, "SID_SW_LI.hdb")), std::string("contents"));

    // Finalize removes read-only and hidden files and nested folders.
    const std::string nested = JoinPath(engine.WorkDir, "a\\b");
    CreateDirectories(nested);
    WriteFile(JoinPath(nested, "locked.UPhdb"), "y");
    SetFileAttributesA(JoinPath(nested, "locked.UPhdb").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    WriteDatabaseFile(engine.WorkDir, "SID_SW_LI.hdb", {"line"});
    engine.OnSoftwareItem = CountCalls;
    // Fills the SW list, so the check after Finalize shows it also empties the software lists.
    CHECK(engine.ListSoftware("SW", "All", "All"));
    SetFileAttributesA(JoinPath(engine.WorkDir, "SID_SW_LI.hdb").c_str(), FILE_ATTRIBUTE_READONLY);
    engine.Finalize();
    CHECK(!DirectoryExists(engine.WorkDir));
    CHECK(engine.SoftwareListOf("SW")->empty());
}

TEST(UnpackDatabasePassesPackageErrorsOn) {
    ScopedTempFolder app, temp;
    TQX engine(app.Path(), temp.Path());
    engine.Initialize();
    // A package cut to its first 12 bytes must make UnpackDatabase throw EReadError with this
    // message rather than return false.
    WriteFile(engine.PackageFile, PackageOf("SID_SW_LI.hdb", "contents").substr(0, 12));
    CHECK_THROWS(EReadError, engine.UnpackDatabase(), "Stream read error");
}
