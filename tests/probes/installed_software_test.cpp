/*
 * Tests install-folder discovery against real registry keys. Each test writes uninstall or Windows
 * Installer registrations whose display names carry this process's tag, then builds records whose
 * text after the first bar holds a program's name. It checks which folders FindInstallPaths
 * proposes, in what order, and which it refuses. ScopedRegistrations and ProgramFolders hold the
 * keys and folders for a test's span; Proposed seeds the output before discovery, and Found
 * reduces the result to folder strings. The two scan functions are also checked directly for
 * appending names and locations as parallel lists.
 */
#include <windows.h>

#include <memory>

#include "check.h"
#include "file_system.h"
#include "fixtures.h"
#include "installed_software.h"
#include "shared_location_keys.h"
#include "text_rules.h"

namespace {

// Relative to HKEY_LOCAL_MACHINE, or to HKEY_CURRENT_USER for the per-user registrations written
// below.
const char kUninstallPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// A hive's registrations go under this path, then the hive, then Products\<key>\InstallProperties,
// as ScopedRegistrations builds it.
const char kUserDataPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData";

// Our display names carry the process id, so no other registration in the shared prefix matches
// the records of these tests.
const std::string& Tag() {
    // The string is built once, so every call in one run returns the same tag; with pid 4242 it is
    // "Kx4242".
    static const std::string tag = "Kx" + std::to_string(GetCurrentProcessId());
    return tag;
}

// With pid 4242, Named("Foo") is "Kx4242 Foo", the form that test records and display names share.
std::string Named(const std::string& suffix) { return Tag() + " " + suffix; }

// A registration's two values; without_display_name leaves the display name out.
struct Registration {
    std::string display_name;
    std::string install_location;
    // Set to true for a key that has an InstallLocation but no DisplayName value at all, which
    // differs from an empty or blank name.
    bool without_display_name = false;
};

// Registrations written in the order given, which is also the order in which they are enumerated:
// the key names sort as they are numbered.
class ScopedRegistrations {
public:
    // Under the Uninstall key, or with hive set under that hive's Windows Installer products.
    explicit ScopedRegistrations(const std::vector<Registration>& registrations, const std::string& hive = "") {
        for (const Registration& registration : registrations) {
            char number[8];
            // The count of keys already made gives the number, zero-padded to three digits, so the
            // third registration gets "002" and the key names sort in creation order up to 999.
            wsprintfA(number, "%03u", static_cast<unsigned>(keys_.size()));
            const std::string name = "KestruneTest" + std::to_string(GetCurrentProcessId()) + "-" + number;
            // An empty hive picks the Uninstall key; any other hive picks the Windows Installer
            // product layout.
            const std::string path = hive.empty() ? std::string(kUninstallPath) + "\\" + name
                                                  : std::string(kUserDataPath) + "\\" + hive + "\\Products\\" +
                                                        name + "\\InstallProperties";
            // Each key goes into keys_ before its values are set, so it belongs to this object
            // whatever the checks report.
            keys_.push_back(std::make_unique<ScopedRegistryKey>(HKEY_LOCAL_MACHINE, path));
            if (!registration.without_display_name)
                CHECK_EQ(keys_.back()->SetString("DisplayName", registration.display_name), ERROR_SUCCESS);
            // InstallLocation is written even when it is blank or whitespace, so tests can check
            // that discovery ignores such values.
            CHECK_EQ(keys_.back()->SetString("InstallLocation", registration.install_location), ERROR_SUCCESS);
        }
    }

private:
    // The keys are held through unique_ptr, so the objects stay where they are as the vector
    // grows, and all of them live exactly as long as this object.
    std::vector<std::unique_ptr<ScopedRegistryKey>> keys_;
};

// Installed program folders: two with long names, so that their short forms differ.
struct ProgramFolders {
    ScopedTempFolder temp;
    // Members are initialised in declaration order, so temp exists before the two paths are built
    // from it; moving these lines above temp would break that.
    const std::string first = temp / "Foo Player Folder";
    const std::string second = temp / "Second Program Folder";
    ProgramFolders() {
        CHECK(CreateDirectories(first));
        CHECK(CreateDirectories(second));
    }
};

std::string ShortForm(const std::string& path) {
    char buffer[MAX_PATH] = {};
    // GetShortPathNameA returns 0 on failure, so the check fails for a path that does not exist.
    CHECK(GetShortPathNameA(path.c_str(), buffer, MAX_PATH) > 0);
    return buffer;
}

// The folders proposed, refused or not, after those already in output.
ProposedFolders Proposed(const StringList& records, const StringList& output = {}) {
    ProposedFolders proposed;
    // Each folder already in the output becomes an entry with an empty refusal, so discovery sees
    // it as already proposed.
    for (const std::string& folder : output) proposed.push_back({folder, ""});
    FindInstallPaths(records, proposed, RegistryView::kDefault);
    return proposed;
}

StringList Found(const StringList& records, const StringList& output = {}) {
    StringList folders;
    // Refused folders are included too, since only each entry's folder is copied.
    for (const ProposedFolder& proposed : Proposed(records, output)) folders.push_back(proposed.folder);
    return folders;
}

}  // namespace

TEST(DiscoveryProposesTheFolderOfTheFirstMatchingRegistration) {
    const ProgramFolders folders;
    // The process id makes this folder name unique to the run, and it is never created, so the
    // path cannot exist.
    const std::string missing = "C:\\KestruneMissing-" + std::to_string(GetCurrentProcessId()) + "\\Foo";
    // A UNC path has no drive letter, so it tests the rule for keeping locations as written.
    const std::string network = "\\\\server\\share\\" + Tag();
    // The same folder in capitals, to test that duplicates are matched without regard to letter
    // case.
    const std::string upper_case_first = UpperCased(folders.first);
    const struct {
        const char* what;
        std::vector<Registration> registrations;
        StringList records;
        StringList expected;
    } cases[] = {
        {"a drive root proposes nothing, and the later registration is not tried",
         {{Named("Drive"), "C:\\"}, {Named("Drive Tool"), folders.first}},
         {"k|" + Named("Drive Tool")},
         {}},
        {"an empty location is ignored, so a later registration of that name matches",
         {{Named("Empty"), " \t "}, {Named("Empty"), folders.first}},
         {"k|" + Named("Empty")},
         {folders.first}},
        {"registrations without a display name leave the two lists side by side",
         {{"", folders.second, true}, {"  ", folders.second}, {Named("Aligned"), folders.first}},
         {"k|" + Named("Aligned")},
         {folders.first}},
        {"a location without a drive path is kept as written, trimmed",
         {{Named("Network"), "  " + network + " "}, {Named("Relative"), "Programs\\Foo"}},
         {"k|" + Named("Network"), "k|" + Named("Relative")},
         {network, "Programs\\Foo"}},
        {"a folder that no longer exists proposes nothing and ends the search",
         {{Named("Gone"), missing}, {Named("Gone"), folders.first}},
         {"k|" + Named("Gone")},
         {}},
        {"a drive path is proposed in its long form",
         {{Named("Short"), " " + ShortForm(folders.first) + " "}},
         {"k|" + Named("Short")},
         {folders.first}},
        {"the same folder twice, once in other letter case, is listed once",
         {{Named("One"), folders.first}, {Named("Two"), upper_case_first}},
         {"k|" + Named("One"), "k|" + Named("Two")},
         {folders.first}},
        {"a display name in several records gives its folder once; a record without a name text is passed over",
         {{Named("Multi"), folders.first}},
         {"lonely", "a|" + Named("Multi Suite"), "b|Pro " + Named("Multi") + "|x"},
         {folders.first}},
    };
    for (const auto& c : cases) {
        CONTEXT(c.what);
        // The registrations are built inside the loop, so each case's keys exist only for that
        // iteration and cannot match records in a later case.
        const ScopedRegistrations registrations(c.registrations);
        CHECK_EQ(Found(c.records), c.expected);
    }
}

TEST(TheNameTextMustContainTheDisplayName) {
    const ProgramFolders folders;
    // The name text is "Kx<pid> Foo Player". "Foo" and a differently cased or padded "foo player"
    // are contained in it; "Foo Player 2" and "Player Foo" are not.
    const std::string record = "k|" + Named("Foo Player");
    const struct {
        std::string display_name;
        bool matches;
    } cases[] = {
        {Named("Foo"), true},
        {Named("Foo Player"), true},
        {UpperCased(Named("foo player")), true},
        {"  " + Named("foo player") + "  ", true},
        {Named("Foo Player 2"), false},
        {Named("Player Foo"), false},
    };
    for (const auto& c : cases) {
        CONTEXT(c.display_name);
        const ScopedRegistrations registrations({{c.display_name, folders.first}});
        // A match proposes the folder once; a miss proposes nothing at all.
        CHECK_EQ(Found({record}), c.matches ? StringList{folders.first} : StringList{});
    }
}

TEST(WindowsInstallerFoldersComeBeforeUninstallFolders) {
    const std::string hive = CurrentUserHive();
    // An empty hive would send the installer registration to the Uninstall path instead, so the
    // ordering would not be tested.
    CHECK(!hive.empty());
    const ProgramFolders folders;
    // The installer registration is written under the current user's hive, so the Windows
    // Installer source can find it.
    const ScopedRegistrations installer({{Named("Beta"), folders.second}}, hive);
    const ScopedRegistrations uninstall({{Named("Alpha"), folders.first},
                                         {Named("Beta"), UpperCased(folders.second)}});
    const StringList records = {"a|" + Named("Alpha"), "b|" + Named("Beta")};
    // Beta's folder comes first although its record is second, and the uninstall registration
    // of the same folder (in other letter case) adds nothing.
    CHECK_EQ(Found(records), (StringList{folders.second, folders.first}));

    // The output is not emptied first, and what it holds is not added again.
    const StringList kept = {"X:\\Kept", UpperCased(folders.first)};
    StringList expected = kept;
    expected.push_back(folders.second);
    CHECK_EQ(Found(records, kept), expected);
}

TEST(ScansAppendDisplayNamesAndLocationsSideBySide) {
    const std::string hive = CurrentUserHive();
    const ProgramFolders folders;
    // This product key has no InstallProperties sub-key, and the installer scan must pass over it
    // without adding an entry.
    const std::string product_without_properties = std::string(kUserDataPath) + "\\" + hive + "\\Products\\" +
                                                   "KestruneTest" + std::to_string(GetCurrentProcessId()) + "-bare";
    const ScopedRegistryKey bare_product(HKEY_LOCAL_MACHINE, product_without_properties);
    // The padded name and short-form location check that the installer scan trims the name and
    // gives the location in its long form.
    const ScopedRegistrations installer({{(" " + Named("Installed") + " "), ShortForm(folders.first)}},
                                        hive);
    const ScopedRegistrations uninstall({{Named("Listed"), "\\\\host\\Listed"}});

    const struct {
        const char* what;
        // A plain function pointer can only hold lambdas without captures, so the hive is passed
        // in as a parameter rather than captured.
        void (*scan)(const std::string& hive, StringList& names, StringList& locations);
        std::string name;
        std::string location;
    } cases[] = {
        {"Windows Installer, with a hive that does not exist listed first",
         [](const std::string& hive, StringList& names, StringList& locations) {
             ScanInstallerUserData({"NoSuchHive", hive}, names, locations, RegistryView::kDefault);
         },
         Named("Installed"), folders.first},
        {"uninstall keys",
         [](const std::string&, StringList& names, StringList& locations) {
             ScanUninstallKeys(names, locations, RegistryView::kDefault);
         },
         Named("Listed"), "\\\\host\\Listed"},
    };
    for (const auto& c : cases) {
        CONTEXT(c.what);
        // Both lists start with an entry so that the test can show the scan appends rather than
        // replaces.
        StringList names = {"kept"}, locations = {"kept"};
        c.scan(hive, names, locations);
        // Equal sizes show that each name has its location at the same index.
        CHECK_EQ(names.size(), locations.size());
        CHECK_EQ(names.front(), std::string("kept"));
        StringList ours;
        for (std::size_t i = 0; i < names.size() && i < locations.size(); ++i)
            if (names[i].find(Tag()) != std::string::npos) ours = {names[i], locations[i]};
        CHECK_EQ(ours, (StringList{c.name, c.location}));
    }
}

// After Windows Installer and the machine's uninstall keys: a per-user install (HKCU's own
// uninstall key), then a registration without InstallLocation, whose folder is its uninstaller's
// or icon's, but never a protected folder nor anything in the Windows folder.
TEST(PerUserInstallsAndUninstallerFoldersComeAfterTheOtherSources) {
    const ProgramFolders folders;
    const std::string key_name = "KestruneTest" + std::to_string(GetCurrentProcessId());
    // Creates Uninstall\<key_name><suffix> under root with DisplayName Named(suffix) and one other
    // named value. It returns the owning pointer, so each key lives as long as the variable
    // holding it.
    const auto registration = [&](HKEY root, const std::string& suffix, const char* value, const std::string& text) {
        auto key = std::make_unique<ScopedRegistryKey>(root, std::string(kUninstallPath) + "\\" + key_name + suffix);
        CHECK_EQ(key->SetString("DisplayName", Named(suffix)), ERROR_SUCCESS);
        CHECK_EQ(key->SetString(value, text), ERROR_SUCCESS);
        return key;
    };
    const auto per_user = registration(HKEY_CURRENT_USER, "Gamma", "InstallLocation", folders.second);
    const auto by_uninstaller =
        registration(HKEY_LOCAL_MACHINE, "Delta", "UninstallString", "\"" + folders.first + "\\uninst.exe\" /S");
    // An uninstaller in the Windows folder gives no folder.
    const auto in_windows = registration(HKEY_LOCAL_MACHINE, "Epsilon", "UninstallString", "C:\\windows\\unins000.exe");
    const auto installer_cache =
        registration(HKEY_LOCAL_MACHINE, "Zeta", "DisplayIcon", "C:\\windows\\Installer\\{1234}\\icon.exe,0");
    // This uninstall command has no folder in it, so it gives nothing.
    const auto by_msiexec = registration(HKEY_LOCAL_MACHINE, "Eta", "UninstallString", "MsiExec.exe /X{1234}");
    // The folder of this icon is a drive root, so it gives nothing.
    const auto at_a_root = registration(HKEY_LOCAL_MACHINE, "Theta", "DisplayIcon", "C:\\setup.exe");

    StringList records;
    for (const char* name : {"Delta", "Gamma", "Epsilon", "Zeta", "Eta", "Theta"}) records.push_back("k|" + Named(name));
    // Delta's record comes first, but the per-user source is read before the uninstaller folders.
    CHECK_EQ(Found(records), (StringList{folders.second, folders.first}));
}

// A user writes his own uninstall keys without administrator rights: what his registration names
// outside his profile (another program's folder in Program Files, a network share) is proposed
// refused, what lies in his profile is taken, and a machine registration of the same folder
// vouches for it.
TEST(PerUserRegistrationsProposeOnlyFoldersInTheirUsersProfile) {
    const ProgramFolders in_profile;  // below %TEMP%, which lies in the user's profile
    const std::string program_files = "C:\\Program Files\\" + Named("Other Program");
    CHECK(CreateDirectories(program_files));
    const std::string vouched = "C:\\Program Files\\" + Named("Vouched");
    CHECK(CreateDirectories(vouched));
    const std::string key_name = "KestruneTest" + std::to_string(GetCurrentProcessId());
    // The keys are gathered in one vector that outlives the loop below, so every registration
    // exists while each case runs.
    std::vector<std::unique_ptr<ScopedRegistryKey>> keys;
    const auto registration = [&](HKEY root, const std::string& suffix, const char* value, const std::string& text) {
        keys.push_back(std::make_unique<ScopedRegistryKey>(root, std::string(kUninstallPath) + "\\" + key_name + suffix));
        CHECK_EQ(keys.back()->SetString("DisplayName", Named(suffix)), ERROR_SUCCESS);
        CHECK_EQ(keys.back()->SetString(value, text), ERROR_SUCCESS);
    };
    registration(HKEY_CURRENT_USER, "Planted", "InstallLocation", program_files);
    registration(HKEY_CURRENT_USER, "Uninstaller", "UninstallString", "\"" + program_files + "\\uninst.exe\" /S");
    registration(HKEY_CURRENT_USER, "Share", "InstallLocation", "\\\\server\\share\\" + Tag());
    registration(HKEY_CURRENT_USER, "Own", "InstallLocation", in_profile.first);
    registration(HKEY_CURRENT_USER, "Vouched", "InstallLocation", vouched);
    // A machine registration naming the same folder makes Vouched's per-user location accepted.
    registration(HKEY_LOCAL_MACHINE, "Vouched", "UninstallString", "\"" + vouched + "\\uninst.exe\"");

    const struct {
        const char* name;
        std::string folder;
        bool refused;
    } cases[] = {
        {"Planted", program_files, true},
        {"Uninstaller", program_files, true},
        {"Share", "\\\\server\\share\\" + Tag(), true},
        {"Own", in_profile.first, false},
        {"Vouched", vouched, false},
    };
    for (const auto& c : cases) {
        CONTEXT(c.name);
        // Only one record is passed per case, so the single proposal belongs to that registration.
        const ProposedFolders proposed = Proposed({"k|" + Named(c.name)});
        CHECK_EQ(proposed.size(), 1u);
        // This guards the index below when the size check has failed.
        if (proposed.empty()) continue;
        CHECK_EQ(proposed[0].folder, c.folder);
        // An empty refusal means the folder was taken; any refusal text means it was proposed but
        // refused.
        CHECK_EQ(proposed[0].refusal.empty(), !c.refused);
    }
    // RemoveDirectoryA removes only empty folders, and these two were created empty.
    RemoveDirectoryA(program_files.c_str());
    RemoveDirectoryA(vouched.c_str());
}
