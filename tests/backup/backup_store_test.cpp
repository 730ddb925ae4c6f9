// A clean-up's backup folder under Wine: copies of files and folder trees with their bytes and
// attributes, registry exports, the manifest, the failures that must keep an item, and pruning.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backup_store.h"
#include "check.h"

namespace {

// The backup root for every test here; each test calls RemoveTree on it before starting.
const char kRoot[] = "C:\\kestrune-backup-store";

// The file is read in binary mode, so "\r\n" comes back unchanged. A file that cannot be opened
// reads as "", so the empty-manifest check also passes when no manifest exists.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Binary mode writes the bytes exactly, and truncation replaces any earlier content. The temporary
// stream closes at the end of the statement, so the file is complete before the next line runs.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch tree: root\program\ with a file, a hidden file and a subfolder.
std::string FreshProgramFolder() {
    // The tree sits beside kRoot, not inside it, so RemoveTree(kRoot) at a test's start leaves it
    // alone; the tests that build it remove it at their end.
    const std::string program = std::string(kRoot) + "-source";
    CreateDirectoryA(program.c_str(), nullptr);
    CreateDirectoryA((program + "\\sub").c_str(), nullptr);
    WriteBytes(program + "\\main.exe", "program bytes");
    WriteBytes(program + "\\sub\\settings.ini", "[x]\r\ny=1\r\n");
    WriteBytes(program + "\\hidden.dat", "hidden bytes");
    // This replaces every attribute with the hidden bit alone, and the copies are then checked for
    // that bit.
    SetFileAttributesA((program + "\\hidden.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);
    return program;
}

void RemoveTree(const std::string& path) {
    // pFrom must end in two NULs: the appended '\0' plus the one c_str adds. The result is
    // ignored, so removing a path that is absent does not stop a test.
    std::string from = path + '\0';
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&operation);
}

// Only subfolders are listed, and a missing root gives an empty list. The list keeps the order
// FindNextFileA returns, and the vector comparisons in the pruning test depend on that order.
std::vector<std::string> FolderNames(const std::string& root) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((root + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != ".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(name);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

}  // namespace

TEST(files_folders_and_registry_items_are_copied_and_listed_in_the_manifest) {
    // Starting with no root makes the store's folder the only one that FolderNames can find.
    RemoveTree(kRoot);
    const std::string program = FreshProgramFolder();
    std::string failure;
    std::optional<BackupStore> store = BackupStore::Create(kRoot, "Quillmoss: 图片助手 億乗", &failure);
    CHECK(store.has_value());
    if (!store) return;
    const std::vector<std::string> folders = FolderNames(kRoot);
    // The prefix "yyyy-mm-dd hh-mm-ss" is 19 characters, so the check below reads from offset 19:
    // a space, then the name with ":" turned into "_".
    CHECK_EQ(folders.size(), size_t(1));
    // "yyyy-mm-dd hh-mm-ss NAME", the name without the characters a folder cannot hold; a
    // double-byte character whose trail byte is "|" or "\" stays whole.
    if (!folders.empty()) CHECK_EQ(folders[0].substr(19), " Quillmoss_ 图片助手 億乗");

    // Indexes start at 0 and copy names at 0001: index 0 is 0001.file, 1 is 0002.folder, 2 is
    // 0003.reg and 3 is 0004.reg.
    CHECK_EQ(store->BackUpFile(program + "\\hidden.dat", &failure), 0);
    // The item's line is on the disk as soon as its copy is, before anything is deleted.
    CHECK_EQ(FileBytes(store->Folder() + "manifest.txt"),
             "file\tdefault\t0001.file\tbacked up\t" + program + "\\hidden.dat\r\n");
    CHECK_EQ(FileBytes(store->Folder() + "0001.file"), "hidden bytes");
    CHECK(GetFileAttributesA((store->Folder() + "0001.file").c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // The folder copy keeps the tree layout and the attributes of the files inside it.
    CHECK_EQ(store->BackUpFolder(program, &failure), 1);
    CHECK_EQ(FileBytes(store->Folder() + "0002.folder\\sub\\settings.ini"), "[x]\r\ny=1\r\n");
    CHECK(GetFileAttributesA((store->Folder() + "0002.folder\\hidden.dat").c_str()) & FILE_ATTRIBUTE_HIDDEN);

    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KestruneBackupStoreTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    // The size of 5 includes the terminating NUL of "blue".
    RegSetValueExA(key, "Skin", 0, REG_SZ, reinterpret_cast<const BYTE*>("blue"), 5);
    RegCloseKey(key);
    // The handle is used to read the key, and the root's name is the text written into the
    // manifest line.
    CHECK_EQ(store->BackUpRegistryKey(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "Software\\KestruneBackupStoreTest",
                                      RegistryView::kDefault, &failure),
             2);
    // The manifest's second column shows the view, "64-bit" here and "default" for the other
    // items. A value's source is the key path, then "|", then the value name.
    CHECK_EQ(store->BackUpRegistryValue(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "Software\\KestruneBackupStoreTest",
                                        "Skin", RegistryView::k64Bit, &failure),
             3);
    // FF FE is the UTF-16 little-endian byte order mark at the start of the export.
    CHECK(FileBytes(store->Folder() + "0003.reg").compare(0, 2, "\xFF\xFE") == 0);
    // The key is deleted only after both exports exist, and the copies stay in the store.
    SHDeleteKeyA(HKEY_CURRENT_USER, "Software\\KestruneBackupStoreTest");

    // Outcomes are appended as lines that name the copy, and earlier lines are never rewritten.
    CHECK(store->NoteOutcome(0, "removed"));
    // The reason's "\r\n" appears in the manifest as two spaces, which keeps each record on one
    // line.
    CHECK(store->NoteOutcome(1, "not removed:\r\nin use"));
    CHECK_EQ(FileBytes(store->Folder() + "manifest.txt"),
             "file\tdefault\t0001.file\tbacked up\t" + program + "\\hidden.dat\r\n"
             "folder\tdefault\t0002.folder\tbacked up\t" + program + "\r\n"
             "key\tdefault\t0003.reg\tbacked up\tHKEY_CURRENT_USER\\Software\\KestruneBackupStoreTest\r\n"
             "value\t64-bit\t0004.reg\tbacked up\tHKEY_CURRENT_USER\\Software\\KestruneBackupStoreTest|Skin\r\n"
             "outcome\t0001.file\tremoved\r\n"
             "outcome\t0002.folder\tnot removed:  in use\r\n");
    RemoveTree(program);
}

TEST(an_item_whose_backup_fails_is_not_listed_and_the_reason_is_given) {
    RemoveTree(kRoot);
    std::string failure;
    std::optional<BackupStore> store = BackupStore::Create(kRoot, "program", &failure);
    CHECK(store.has_value());
    if (!store) return;
    const struct {
        const char* name;
        int index;
        const char* reason;
    } cases[] = {
        {"missing file", store->BackUpFile(std::string(kRoot) + "\\absent.exe", &failure), "cannot copy"},
        {"missing folder", store->BackUpFolder(std::string(kRoot) + "\\absent", &failure), "cannot"},
        {"missing key",
         store->BackUpRegistryKey(HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "Software\\KestruneNoSuchKey",
                                  RegistryView::kDefault, &failure),
         "cannot read the key"},
    };
    for (const auto& row : cases) {
        CONTEXT(row.name);
        // -1 means the item was not backed up.
        CHECK_EQ(row.index, -1);
    }
    CHECK(store->Entries().empty());
    CHECK_EQ(FileBytes(store->Folder() + "manifest.txt"), "");
    CHECK(failure.find("cannot read the key") == 0);

    // A backup root that cannot hold folders (a file stands in its place): no store at all.
    WriteBytes(std::string(kRoot) + "\\blocked", "a file");
    // A file stands at the path where the folder would go, so Create fails and sets failure.
    CHECK(!BackupStore::Create(std::string(kRoot) + "\\blocked", "program", &failure).has_value());
    CHECK(failure.find("cannot create the backup folder") == 0);
}

TEST(a_second_clean_up_adds_to_the_first_ones_backup_only_when_its_manifest_is_whole) {
    RemoveTree(kRoot);
    const std::string program = FreshProgramFolder();
    std::string failure;
    std::optional<BackupStore> first = BackupStore::Create(kRoot, "program", &failure);
    CHECK(first.has_value());
    if (!first) return;
    CHECK_EQ(first->BackUpFile(program + "\\main.exe", &failure), 0);
    CHECK(first->NoteOutcome(0, "removed"));

    // The second clean-up's copies are numbered on from the first's, never over them.
    std::optional<BackupStore> second = BackupStore::Continue(first->Folder(), &failure);
    // Continue reopens the existing folder and reads its manifest.
    CHECK(second.has_value());
    if (!second) return;
    // Only the file line counts as an entry; its outcome line adds none.
    CHECK_EQ(second->Entries().size(), size_t(1));
    // The index continues from the first store, giving 0002.file.
    CHECK_EQ(second->BackUpFile(program + "\\hidden.dat", &failure), 1);
    CHECK_EQ(FileBytes(second->Folder() + "0001.file"), "program bytes");
    CHECK_EQ(FileBytes(second->Folder() + "0002.file"), "hidden bytes");
    CHECK_EQ(FileBytes(second->Folder() + "manifest.txt"),
             "file\tdefault\t0001.file\tbacked up\t" + program + "\\main.exe\r\n"
             "outcome\t0001.file\tremoved\r\n"
             "file\tdefault\t0002.file\tbacked up\t" + program + "\\hidden.dat\r\n");
    // Continuing creates no second timestamped folder.
    CHECK_EQ(FolderNames(kRoot).size(), size_t(1));

    // A manifest that ends in a torn line (a clean-up stopped while writing it) or holds a damaged
    // one takes nothing more: the next line would join the torn one.
    const struct {
        const char* name;
        const char* manifest;
        const char* fault;
    } refused[] = {
        {"torn", "file\tdefault\t0001.file\tbacked up\tC:\\a.txt\r\nfile\tdefault\t0002.fi", "torn"},
        {"damaged", "file\tsomewhere\t0001.file\tbacked up\tC:\\a.txt\r\n", "line 1"},
    };
    for (const auto& row : refused) {
        CONTEXT(row.name);
        WriteBytes(first->Folder() + "manifest.txt", row.manifest);
        failure.clear();
        CHECK(!BackupStore::Continue(first->Folder(), &failure).has_value());
        CHECK(failure.find(row.fault) != std::string::npos);
    }
    // A folder that does not exist cannot be continued.
    CHECK(!BackupStore::Continue(std::string(kRoot) + "\\absent", &failure).has_value());
    RemoveTree(program);
}

TEST(pruning_keeps_the_newest_within_count_and_size) {
    RemoveTree(kRoot);
    // The root is made directly, with four dated folders of 1,000 bytes each.
    CreateDirectoryA(kRoot, nullptr);
    const char* names[] = {"2026-01-01 10-00-00 a", "2026-02-01 10-00-00 b", "2026-03-01 10-00-00 c",
                           "2026-04-01 10-00-00 d"};
    for (const char* name : names) {
        const std::string folder = std::string(kRoot) + "\\" + name;
        CreateDirectoryA(folder.c_str(), nullptr);
        WriteBytes(folder + "\\0001.file", std::string(1000, 'x'));
    }
    // The count limit of 3 removes one folder, the oldest, and the byte limit of 2^30 bytes is far
    // above the 4,000 bytes present.
    CHECK_EQ(PruneBackups(kRoot, 3, 1ull << 30).size(), size_t(1));
    CHECK_EQ(FolderNames(kRoot), (std::vector<std::string>{names[1], names[2], names[3]}));
    // 1,500 bytes allow the newest and nothing more; the newest stays even when it alone is larger.
    CHECK_EQ(PruneBackups(kRoot, 10, 1500).size(), size_t(2));
    // With 1,500 bytes allowed, the newest folder makes 1,000 and the next one would bring the
    // total to 2,000, so the other two are removed.
    CHECK_EQ(FolderNames(kRoot), std::vector<std::string>{names[3]});
    // A 10-byte limit removes nothing, because the newest folder is always kept.
    CHECK(PruneBackups(kRoot, 10, 10).empty());
    CHECK_EQ(FolderNames(kRoot), std::vector<std::string>{names[3]});
    RemoveTree(kRoot);
}
