// The catalogue of backups under Wine: the listing, newest first, with what each folder's name
// and manifest say; IDs that could lead out of the backups folder; and manifest lines, each
// damaged one named by its number and none dropped, outcomes written after their items, and a
// torn last line told apart.
#include <windows.h>

#include <string>
#include <vector>

#include "backup_catalogue.h"
#include "check.h"
#include "file_system.h"
#include "item_snapshots.h"

namespace {

// Every test deletes this root first and builds its backup folders below it, so nothing left from
// an earlier run counts.
const char kRoot[] = "C:\\kestrune-backup-catalogue";

// Creates the folder, and writes manifest.txt only when manifest is not null, so a backup without
// a manifest can be planted.
std::string Plant(const std::string& name, const char* manifest) {
    const std::string folder = std::string(kRoot) + "\\" + name;
    CreateDirectories(folder);
    if (manifest) WriteBytes(folder + "\\manifest.txt", manifest);
    return folder;
}

}  // namespace

TEST(backups_are_listed_newest_first_with_their_name_items_and_size) {
    DeleteFolderTree(kRoot);
    // One file item ending in CRLF; its byte count is used in the expected sizes below.
    const std::string line = "file\tdefault\t0001.file\tremoved\tC:\\x\r\n";
    Plant("2026-01-01 10-00-00 Alpha", (line + line).c_str());
    WriteBytes(std::string(kRoot) + "\\2026-01-01 10-00-00 Alpha\\0001.file", "0123456789");
    // The " (2)" twin shares its date and time but has no manifest.
    Plant("2026-03-01 09-30-00 图片助手", line.c_str());
    Plant("2026-03-01 09-30-00 图片助手 (2)", nullptr);
    // The next three are not listed: a folder without a date and time, a time followed directly by
    // "x" rather than a blank and a program, and a plain file.
    Plant("not a backup", line.c_str());
    Plant("2026-03-01 09-30-00x", line.c_str());
    WriteBytes(std::string(kRoot) + "\\2026-05-05 10-00-00 a file", "x");

    const std::vector<BackupSummary> backups = ListBackups(kRoot);
    CHECK_EQ(backups.size(), size_t(3));
    if (backups.size() != 3) return;
    // The order expected is descending ID, so of two equal times the " (2)" folder comes first. A
    // folder without a manifest counts -1 items and 0 bytes. Alpha's size is its manifest's two
    // lines plus the 10-byte copy.
    const struct {
        const char* id;
        const char* date_time;
        const char* program;
        int items;
        unsigned long long bytes;
    } expected[] = {
        {"2026-03-01 09-30-00 图片助手 (2)", "2026-03-01 09:30:00", "图片助手 (2)", -1, 0},
        {"2026-03-01 09-30-00 图片助手", "2026-03-01 09:30:00", "图片助手", 1, line.size()},
        {"2026-01-01 10-00-00 Alpha", "2026-01-01 10:00:00", "Alpha", 2, 2 * line.size() + 10},
    };
    for (size_t i = 0; i < 3; ++i) {
        CONTEXT(expected[i].id);
        CHECK_EQ(backups[i].id, expected[i].id);
        CHECK_EQ(backups[i].date_time, expected[i].date_time);
        CHECK_EQ(backups[i].program, expected[i].program);
        CHECK_EQ(backups[i].item_count, expected[i].items);
        CHECK_EQ(backups[i].total_bytes, expected[i].bytes);
    }
    // A missing root gives an empty listing rather than an error.
    CHECK(ListBackups(std::string(kRoot) + "\\absent").empty());
}

TEST(an_id_is_a_folder_name_below_the_root_and_nothing_else) {
    DeleteFolderTree(kRoot);
    Plant("2026-01-01 10-00-00 Alpha", "");
    Plant("inner", "");
    WriteBytes(std::string(kRoot) + "\\a file", "x");
    std::string failure;
    // The folder is returned with a trailing backslash.
    CHECK_EQ(FindBackupFolder(kRoot, "2026-01-01 10-00-00 Alpha", &failure),
             std::string(kRoot) + "\\2026-01-01 10-00-00 Alpha\\");
    const struct {
        const char* id;
        const char* failure;
    } refused[] = {
        {"", "\"\" is not a backup ID"},
        {"..", "\"..\" is not a backup ID"},
        {"..\\kestrune-backup-catalogue", "is not a backup ID"},
        {"inner\\..\\inner", "is not a backup ID"},
        {"inner/x", "is not a backup ID"},
        {"C:inner", "is not a backup ID"},
        {"C:\\kestrune-backup-catalogue\\inner", "is not a backup ID"},
        {"2026-01-01 10-00-00 Beta", "no backup 2026-01-01 10-00-00 Beta in C:\\kestrune-backup-catalogue"},
        {"a file", "no backup a file in"},
    };
    for (const auto& row : refused) {
        CONTEXT(row.id);
        failure.clear();
        CHECK_EQ(FindBackupFolder(kRoot, row.id, &failure), "");
        // Only the expected fragment must appear, so wording around it may change.
        CHECK(failure.find(row.failure) != std::string::npos);
    }
    DeleteFolderTree(kRoot);
}

TEST(a_manifest_line_is_read_or_its_fault_is_named) {
    BackupEntry entry;
    std::string fault;
    // Five tab-separated fields, KIND, VIEW, STORED, OUTCOME and LOCATION; "64-bit" reads as
    // k64Bit and the outcome text is kept as it is.
    CHECK(ParseManifestLine("key\t64-bit\t0012.reg\t清理注册表: x\tHKEY_LOCAL_MACHINE\\SOFTWARE\\X", entry, &fault));
    CHECK_EQ(entry.kind, BackupKind::kRegistryKey);
    CHECK_EQ(entry.view, RegistryView::k64Bit);
    CHECK_EQ(entry.stored, "0012.reg");
    CHECK_EQ(entry.outcome, "清理注册表: x");
    CHECK_EQ(entry.location, "HKEY_LOCAL_MACHINE\\SOFTWARE\\X");
    // The default value has an empty name after the bar.
    CHECK(ParseManifestLine("value\tdefault\t0001.reg\t\tHKEY_CURRENT_USER\\Software\\X|", entry, &fault));
    CHECK_EQ(entry.location, "HKEY_CURRENT_USER\\Software\\X|");

    const struct {
        std::string line;
        const char* fault;
    } damaged[] = {
        {"", "1 fields, not KIND, VIEW, STORED, OUTCOME and LOCATION"},
        {"file\tdefault\t0001.file\tremoved", "4 fields, not KIND, VIEW, STORED, OUTCOME and LOCATION"},
        {"disk\tdefault\t0001.file\tremoved\tC:\\x", "unknown kind \"disk\""},
        {"key\t16-bit\t0001.reg\tremoved\tHKEY_CURRENT_USER\\X", "unknown view \"16-bit\""},
        {"file\tdefault\t0001.reg\tremoved\tC:\\x", "\"0001.reg\" is not the name of a file's copy"},
        {"folder\tdefault\t..\\0001.folder\tremoved\tC:\\x", "\"..\\0001.folder\" is not the name of a folder's copy"},
        {"file\tdefault\t.file\tremoved\tC:\\x", "\".file\" is not the name of a file's copy"},
        {"folder\tdefault\t0001.folder\tremoved\tapp\\sub", "\"app\\sub\" is not a full path"},
        {"file\tdefault\t0001.file\tremoved\t", "\"\" is not a full path"},
        {"key\tdefault\t0001.reg\tremoved\tHKEY_CURRENT_USER", "\"HKEY_CURRENT_USER\" is not ROOT\\key"},
        {"value\tdefault\t0001.reg\tremoved\tHKEY_CURRENT_USER\\X", "the value's location \"HKEY_CURRENT_USER\\X\" has no"},
        // The bar inside a double-byte character (lead 0x81, trail 0x7C) is no separator.
        {"value\tdefault\t0001.reg\tremoved\tHKEY_CURRENT_USER\\X\x81|", "the value's location"},
    };
    for (const auto& row : damaged) {
        CONTEXT(row.line);
        fault.clear();
        CHECK(!ParseManifestLine(row.line, entry, &fault));
        // Compares only the start of the fault, the length of the expected text.
        CHECK_EQ(fault.substr(0, std::string(row.fault).size()), std::string(row.fault));
    }
}

TEST(every_manifest_line_is_kept_in_order_with_its_number) {
    DeleteFolderTree(kRoot);
    const std::string folder =
        Plant("2026-01-01 10-00-00 Alpha",
              "file\tdefault\t0001.file\tremoved\tC:\\a\r\n\r\nfile\tdefault\t0002.file\tremoved\tC:\\b\nbroken");
    std::vector<ManifestLine> lines;
    std::string failure;
    CHECK(ReadManifest(folder, lines, &failure));
    CHECK_EQ(lines.size(), size_t(4));
    if (lines.size() != 4) return;
    // Numbers count every line of the file from 1, the empty one included.
    for (int i = 0; i < 4; ++i) CHECK_EQ(lines[i].number, i + 1);
    CHECK(lines[0].fault.empty() && lines[0].entry.location == "C:\\a");
    CHECK(!lines[1].fault.empty());
    CHECK(lines[2].fault.empty() && lines[2].entry.location == "C:\\b");
    // The last line has no line end: the clean-up stopped while writing it.
    CHECK(lines[3].torn && lines[3].fault == "the line ends before its line end");
    CHECK(!lines[0].torn && !lines[1].torn);

    CHECK(!ReadManifest(std::string(kRoot) + "\\absent", lines, &failure));
    // The failure names the manifest's full path and begins with "cannot read", followed by the
    // error.
    CHECK(failure.find("cannot read " + std::string(kRoot) + "\\absent\\manifest.txt (error ") == 0);
    DeleteFolderTree(kRoot);
}

// A manifest written as the clean-up goes lists each item, then its outcome; one written whole by
// an earlier version holds the outcome in the item's line. Both read as the same items.
TEST(outcome_lines_complete_their_items_and_an_earlier_manifest_reads_the_same) {
    DeleteFolderTree(kRoot);
    // An outcome line names a stored copy and gives its item's outcome. "0009.reg" names a copy no
    // line listed, the "0002.reg" outcome line lacks its OUTCOME field, and the last line is cut
    // off.
    const std::string as_it_went =
        Plant("2026-01-01 10-00-00 New",
              "file\tdefault\t0001.file\tbacked up\tC:\\a\r\n"
              "outcome\t0001.file\t清理核心文件: C:\\a\r\n"
              "key\tdefault\t0002.reg\tbacked up\tHKEY_CURRENT_USER\\Software\\X\r\n"
              "outcome\t0009.reg\tremoved\r\n"
              "outcome\t0002.reg\r\n"
              "value\tdefault\t0003.reg\tbacked up\tHKEY_CURRENT_USER\\Software\\X|v\r\n"
              "folder\tdefault\t0004.fol");
    const std::string earlier = Plant("2026-01-01 09-00-00 Old",
                                      "file\tdefault\t0001.file\t清理核心文件: C:\\a\tC:\\a\r\n"
                                      "key\tdefault\t0002.reg\tbacked up\tHKEY_CURRENT_USER\\Software\\X\r\n"
                                      "value\tdefault\t0003.reg\tbacked up\tHKEY_CURRENT_USER\\Software\\X|v\r\n");
    std::vector<ManifestLine> lines, earlier_lines;
    std::string failure;
    CHECK(ReadManifest(as_it_went, lines, &failure));
    CHECK(ReadManifest(earlier, earlier_lines, &failure));
    CHECK_EQ(lines.size(), size_t(6));
    CHECK_EQ(earlier_lines.size(), size_t(3));
    if (lines.size() != 6 || earlier_lines.size() != 3) return;
    // A matched outcome line merges into its item and is not listed, so number 2 is missing.
    // Outcome lines that cannot apply stay as faulty lines, and the key keeps "backed up".
    const struct {
        size_t index;
        int number;
        const char* outcome;
        const char* fault;
    } expected[] = {
        {0, 1, "清理核心文件: C:\\a", ""},
        {1, 3, "backed up", ""},  // the clean-up stopped before its outcome
        {2, 4, "", "an outcome of \"0009.reg\", which no earlier line lists"},
        {3, 5, "", "an outcome line without OUTCOME"},
        {4, 6, "backed up", ""},
        {5, 7, "", "the line ends before its line end"},
    };
    for (const auto& row : expected) {
        CONTEXT(std::to_string(row.number));
        CHECK_EQ(lines[row.index].number, row.number);
        CHECK_EQ(lines[row.index].fault, row.fault);
        if (*row.fault == '\0') CHECK_EQ(lines[row.index].entry.outcome, row.outcome);
    }
    CHECK(lines[5].torn);
    for (size_t i = 0; i < 3; ++i) {
        const size_t same = i == 0 ? 0 : i == 1 ? 1 : 4;
        CONTEXT(std::to_string(i));
        CHECK_EQ(earlier_lines[i].entry.location, lines[same].entry.location);
        CHECK_EQ(earlier_lines[i].entry.outcome, lines[same].entry.outcome);
    }
    // The listing counts items, not the torn line.
    const std::vector<BackupSummary> backups = ListBackups(kRoot);
    // "New" is newer, so it comes first. Its 5 counts the faulty outcome lines too, leaving out
    // only the torn one.
    CHECK(backups.size() == 2 && backups[0].item_count == 5 && backups[1].item_count == 3);
    DeleteFolderTree(kRoot);
}
