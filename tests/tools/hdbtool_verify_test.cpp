// hdbtool verify, through the real executable: a sound package passes, and each kind of damage
// the program would trip over is reported with its file and line and a non-zero exit.
#include <string>
#include <vector>

#include "check.h"
#include "file_system.h"
#include "fixtures.h"
#include "package_writer.h"
#include "record_codec.h"
#include "tool_runner.h"

namespace {

// A database file as stored: its name and its decoded text (one record line per line).
struct StoredFile {
    std::string name;
    std::string text;
};

// Builds a well-formed file: the records go through EncipheredText together with the file name,
// and the same name is later used for the package entry.
StoredFile Enciphered(const std::string& name, const std::vector<std::string>& records) {
    return {name, EncipheredText(records, name)};
}

// Lays the files out one entry after another in the given order, each compressed with CompressHdb.
// The tool numbers entries from 1 in this order, so SID_SW_RN.hdb is entry 4 of the sound set and
// any entry appended afterwards is entry 5.
std::string Pack(const std::vector<StoredFile>& files) {
    std::string package;
    // The text is compressed as it stands, so a test may put lines here that the tool cannot
    // decode.
    for (const StoredFile& file : files) AppendStoredFile(package, file.name, CompressHdb(file.text));
    return package;
}

// Two programs of type SW; SW-ALPHA has two folder records and a registry record.
std::vector<StoredFile> SoundFiles(std::vector<std::string> folder_records = {"SW-ALPHA|AlphaDir", "SW-ALPHA|AlphaData",
                                                                              "SW-BETA|BetaDir"}) {
    // Four files, two programs and eight records (2 in MAPPED, 2 in LI, 3 folder records by
    // default, 1 in RN): these are the totals the passing verify prints. MAPPED sends SW-ALPHA to
    // FL and RN and sends SW-BETA to FL only, so every record here is reached by some lookup.
    return {
        Enciphered("SID_SW_MAPPED.hdb", {"SW-ALPHA|SID_SW_FL.hdb|SID_SW_RN.hdb", "SW-BETA|SID_SW_FL.hdb"}),
        Enciphered("SID_SW_LI.hdb",
                   {"SW-ALPHA|Alpha|Photo Tools|1.0|5.1|6.1|32", "SW-BETA|Beta|Video Players|2.0|6.1|-|32"}),
        Enciphered("SID_SW_FL.hdb", folder_records),
        Enciphered("SID_SW_RN.hdb", {"SW-ALPHA|HKLM|SOFTWARE\\Alpha"}),
    };
}

// The sound files with one file's decoded text replaced.
std::string WithText(const std::string& name, const std::string& text) {
    // Starts from the sound set each time, so the package differs from the sound one in this one
    // file only.
    std::vector<StoredFile> files = SoundFiles();
    // A name that matches no file leaves the set unchanged.
    for (StoredFile& file : files)
        if (file.name == name) file.text = text;
    // The file keeps its place in the entry order, so entry numbers in messages do not shift.
    return Pack(files);
}

// Used to show that a type which has files but lacks its catalogue or its MAPPED file is refused.
std::string Without(const std::string& name) {
    std::vector<StoredFile> files;
    for (const StoredFile& file : SoundFiles())
        if (file.name != name) files.push_back(file);
    // Dropping a file moves every later entry up by one number.
    return Pack(files);
}

// A folder file whose second line is the given text.
std::string FolderLineTwo(const std::string& line) {
    return EncryptRecord("SW-ALPHA|AlphaDir", "SID_SW_FL.hdb") + "\r\n" + line + "\r\n";
}

// The sound package with one more entry storing contents.
std::string WithEntry(const std::string& name, const std::string& contents) {
    // The extra contents are stored exactly as given, not passed through CompressHdb, so the test
    // decides whether they form a valid database file; the new entry is entry 5.
    std::string package = Pack(SoundFiles());
    AppendStoredFile(package, name, contents);
    return package;
}

// The sound package with one more entry whose unpacked size is announced as given.
std::string WithEntryAnnouncing(const std::string& name, const std::string& contents, std::int32_t unpacked_size) {
    // Writes the entry fields directly, unlike AppendStoredFile, so that the announced unpacked
    // size can disagree with what the zlib data inflates to.
    std::string package = Pack(SoundFiles());
    PackageEntry entry;
    entry.name = name;
    // In the test this is 1 while the data inflates to 300 KiB of zeros, so the tool must notice
    // the surplus instead of trusting the announced size.
    entry.unpacked_size = unpacked_size;
    entry.data = ZlibCompress(contents);
    AppendPackageEntry(package, entry);
    return package;
}

}  // namespace

// A sound package must give exit code 0, nothing on stderr and exactly one summary line on stdout.
TEST(SoundPackageVerifies) {
    ScopedTempFolder scratch;
    const std::string package = scratch / "sound.hdb3";
    WriteFile(package, Pack(SoundFiles()));
    const ToolRun run = RunHdbtool({"verify", package}, scratch.Path());
    CHECK_EQ(run.exit_code, 0);
    CHECK_EQ(run.err, std::string());
    // The counts follow from SoundFiles: four entries, the programs SW-ALPHA and SW-BETA, and
    // 2+2+3+1 records. The path is echoed exactly as it was given.
    CHECK_EQ(run.out, "OK: " + package + ": 4 files, 2 programs, 8 records\n");
}

TEST(DamagedPackagesAreRejectedWithFileAndLine) {
    // Packed once and reused: the truncated case drops its last 3 bytes, which the tool must
    // report as ending inside entry 4, the RN file that follows FL.
    const std::string sound = Pack(SoundFiles());
    // A copy, so the other cases still start from the untouched bytes in sound.
    std::string bad_checksum = sound;
    bad_checksum.back() = static_cast<char>(bad_checksum.back() ^ 0x55);  // the last entry's Adler-32

    // Each case names the damage, gives the package bytes to verify and lists the messages stderr
    // must hold. One damage can give several messages, as when out-of-order records also make a
    // lookup fail.
    const struct {
        const char* what;
        // In the line cases, the bad-hex line has 40 characters and gets as far as hex parsing.
        // The 42 zeros of the bad-length case are instead refused by their size before any
        // decryption.
        std::string package;
        // In the 2 GiB case the leading bytes \0\0\0\x80 must read as 2147483648 (0x80000000,
        // little-endian), as its message shows. They are followed by only 2,100,000 zero bytes,
        // far fewer than announced.
        std::vector<std::string> messages;
    } cases[] = {
        {"bad hex line",
         WithText("SID_SW_FL.hdb", FolderLineTwo("ZZ000000" + std::string(32, '0'))),
         {"SID_SW_FL.hdb:2: '0xZZ' is not a valid integer value", "lookups not checked"}},
        {"short line", WithText("SID_SW_FL.hdb", FolderLineTwo("0A0B0C")), {"SID_SW_FL.hdb:2: Stream read error"}},
        {"ciphertext of a bad length",
         WithText("SID_SW_FL.hdb", FolderLineTwo(std::string(8 + 34, '0'))),
         {"SID_SW_FL.hdb:2: Invalid buffer size for decryption"}},
        {"empty line", WithText("SID_SW_FL.hdb", FolderLineTwo("")), {"SID_SW_FL.hdb:2: Stream read error"}},
        {"MAPPED naming a missing file",
         WithText("SID_SW_MAPPED.hdb",
                  EncipheredText({"SW-ALPHA|SID_SW_FL.hdb|SID_SW_RN.hdb", "SW-BETA|SID_SW_FL.hdb|SID_SW_PR.hdb"},
                                 "SID_SW_MAPPED.hdb")),
         {"SID_SW_MAPPED.hdb:2: names \"SID_SW_PR.hdb\", which is not in the package"}},
        {"records not consecutive",
         Pack(SoundFiles({"SW-ALPHA|AlphaDir", "SW-BETA|BetaDir", "SW-ALPHA|AlphaData"})),
         {"SID_SW_FL.hdb:3: records of program \"SW-ALPHA\" are not consecutive",
          "SID_SW_FL.hdb: program \"SW-ALPHA\", lookup of FL finds 1 of its 2 records"}},
        {"record shorter than its layout",
         WithText("SID_SW_RN.hdb", EncipheredText({"SW-ALPHA|HKLM"}, "SID_SW_RN.hdb")),
         {"SID_SW_RN.hdb:1: RN record has 2 field(s), its layout needs 3"}},
        {"record never read",
         WithText("SID_SW_MAPPED.hdb", EncipheredText({"SW-ALPHA|SID_SW_FL.hdb|SID_SW_RN.hdb", "SW-BETA|SID_SW_RN.hdb"},
                                                      "SID_SW_MAPPED.hdb")),
         {"SID_SW_FL.hdb:3: record of program \"SW-BETA\" is never read"}},
        {"key caught by another program's lookups",
         Pack({Enciphered("SID_SW_MAPPED.hdb", {"SW-AL|SID_SW_FL.hdb", "SW-ALPHA|SID_SW_FL.hdb"}),
               Enciphered("SID_SW_LI.hdb",
                          {"SW-AL|Al|Photo Tools|1.0|5.1|-|32", "SW-ALPHA|Alpha|Photo Tools|1.0|5.1|-|32"}),
               Enciphered("SID_SW_FL.hdb", {"SW-ALPHA|AlphaDir", "SW-AL|AlDir"})}),
         {"SID_SW_MAPPED.hdb:2: record of program \"SW-ALPHA\" contains the key \"SW-AL\"",
          "program \"SW-AL\", lookup of FL takes the record \"SW-ALPHA|AlphaDir\" of another program"}},
        {"truncated package",
         sound.substr(0, sound.size() - 3),
         {"truncated: the package ends inside entry 4 (after \"SID_SW_FL.hdb\"): Stream read error"}},
        {"unsafe entry name",
         WithEntry("..\\SID_SW_X.hdb", CompressHdb("")),
         {"entry 5 \"..\\SID_SW_X.hdb\": Unsafe package entry name"}},
        {"damaged compressed data", bad_checksum, {"entry 4 \"SID_SW_RN.hdb\": damaged compressed data"}},
        {"damaged database file",
         WithEntry("SID_SW_IS.hdb", "\x05"),
         {"SID_SW_IS.hdb: damaged database file: Stream read error"}},
        {"missing catalogue", Without("SID_SW_LI.hdb"), {"type SW has files but no SID_SW_LI.hdb"}},
        {"missing MAPPED", Without("SID_SW_MAPPED.hdb"), {"type SW has files but no SID_SW_MAPPED.hdb"}},
        {"file of no type", WithEntry("notes.txt", CompressHdb("")), {"notes.txt: not a database file"}},
        {"empty package", "", {"holds no database files"}},
        {"entry announcing less than it holds",
         WithEntryAnnouncing("SID_SW_IS.hdb", std::string(300 * 1024, '\0'), 1),
         {"Damaged package entry \"SID_SW_IS.hdb\": it holds more than the 1 bytes it announces"}},
        {"database file announcing 2 GiB",
         WithEntry("SID_SW_IS.hdb", std::string("\0\0\0\x80", 4) + std::string(2100 * 1000, '\0')),
         {"SID_SW_IS.hdb: damaged database file: Damaged database file: it announces 2147483648 bytes"}},
    };
    // Each case gets its own scratch folder, so nothing left by one run can affect the next.
    for (const auto& c : cases) {
        // Labels any failed check with the case's description.
        CONTEXT(c.what);
        ScopedTempFolder scratch;
        const std::string package = scratch / "damaged.hdb3";
        WriteFile(package, c.package);
        const ToolRun run = RunHdbtool({"verify", package}, scratch.Path());
        // Every damage must give exit code 1 and an empty stdout: the OK line must not appear even
        // though most files in the package are sound.
        CHECK_EQ(run.exit_code, 1);
        CHECK_EQ(run.out, std::string());
        // Messages are matched as substrings, so each need only hold the file, line and reason,
        // not the whole printed line.
        for (const std::string& message : c.messages) CHECK_MENTIONS(run.err, message);
        // The package path followed by a colon must appear, tying the report to the file that was
        // verified.
        CHECK_MENTIONS(run.err, package + ": ");
    }
}

// One record of each kind that would aim the clean-up at Windows, a profile or another program,
// next to sound records of the same kinds: each bad one is a warning with its file and line, a
// core file in System32 only a note that does not count.
TEST(RecordsNamingProtectedTargetsAreWarnedAbout) {
    // Next to each bad record sits a harmless one of the same kind, such as alpha.exe, AlphaDir,
    // the dll under Program Files\Alpha and the Run value named after the IDN name "Alpha Suite".
    // The fault count then shows these stay silent.
    const std::string package = Pack({
        Enciphered("SID_SW_MAPPED.hdb", {"SW-ALPHA|SID_SW_IDN.hdb|SID_SW_PR.hdb|SID_SW_CF.hdb|SID_SW_FL.hdb|SID_SW_RAXC.hdb|"
                                         "SID_SW_RN.hdb",
                                         "SW-BETA|SID_SW_FL.hdb"}),
        Enciphered("SID_SW_LI.hdb",
                   {"SW-ALPHA|Alpha|Photo Tools|1.0|5.1|6.1|32", "SW-BETA|Beta|Video Players|2.0|6.1|-|32"}),
        Enciphered("SID_SW_PR.hdb", {"SW-ALPHA|svchost.exe", "SW-ALPHA|alpha.exe"}),
        Enciphered("SID_SW_CF.hdb", {"SW-ALPHA|C:\\\\", "SW-ALPHA|C:\\Program Files", "SW-ALPHA|C:\\boot.ini",
                                     "SW-ALPHA|C:\\WINDOWS\\system32\\alpha.dll",
                                     "SW-ALPHA|C:\\Program Files\\Alpha\\alpha.dll"}),
        Enciphered("SID_SW_FL.hdb", {"SW-ALPHA|Temp", "SW-ALPHA|AlphaDir", "SW-BETA|BetaDir"}),
        Enciphered("SID_SW_RAXC.hdb", {"SW-ALPHA|shell32.dll"}),
        Enciphered("SID_SW_RN.hdb", {"SW-ALPHA|HKLM|SOFTWARE\\Microsoft\\Windows",
                                     "SW-ALPHA|HKLM|SOFTWARE\\Microsoft\\Windows|Alpha",
                                     "SW-ALPHA|HKCR|CLSID\\{0A1B2C3D-0000-0000-0000-000000000000}",
                                     "SW-ALPHA|HKLM|SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon|\"Userinit\"",
                                     "SW-ALPHA|HKCU|Environment|\"TEMP\"",
                                     "SW-ALPHA|HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run|\"Beta Agent\"",
                                     "SW-ALPHA|HKCU|Software\\Microsoft\\Windows\\CurrentVersion\\Run|\"Alpha Suite Agent\"",
                                     "SW-ALPHA|HKCU|Software\\AlphaSuite|\"Path\""}),
        // The program's installed name, which its values in protected keys carry.
        Enciphered("SID_SW_IDN.hdb", {"SW-ALPHA|Alpha Suite"}),
        // Another type's program names the same process in other letters.
        Enciphered("SID_MW_MAPPED.hdb", {"MW-GAMMA|SID_MW_PR.hdb"}),
        Enciphered("SID_MW_LI.hdb", {"MW-GAMMA|Gamma|Browsers Toolbar|1.0|5.1|-|32"}),
        Enciphered("SID_MW_PR.hdb", {"MW-GAMMA|ALPHA.EXE"}),
    });
    ScopedTempFolder scratch;
    const std::string path = scratch / "dangerous.hdb3";
    WriteFile(path, package);
    const ToolRun run = RunHdbtool({"verify", path}, scratch.Path());
    // Warnings alone make verify fail with exit code 1 and an empty stdout, because they are
    // counted as faults.
    CHECK_EQ(run.exit_code, 1);
    CHECK_EQ(run.out, std::string());
    // Some expected lines end in \n, so the match also proves nothing follows the quoted text on
    // that line. The MW-GAMMA warning shows that a process is matched across types and regardless
    // of letter case, with the other record's file and line cited.
    for (const char* line : {
             "warning: SID_SW_PR.hdb:1: process \"svchost.exe\" of program \"SW-ALPHA\" is a process of Windows",
             "warning: SID_MW_PR.hdb:1: process \"ALPHA.EXE\" of program \"MW-GAMMA\" is also a process of program "
             "\"SW-ALPHA\" (SID_SW_PR.hdb:2)",
             "warning: SID_SW_CF.hdb:1: core file \"C:\\\\\" of program \"SW-ALPHA\" is a drive root\n",
             "warning: SID_SW_CF.hdb:2: core file \"C:\\Program Files\" of program \"SW-ALPHA\" is a Windows or "
             "profile folder\n",
             "warning: SID_SW_CF.hdb:3: core file \"C:\\boot.ini\" of program \"SW-ALPHA\" is a file of Windows\n",
             "note: SID_SW_CF.hdb:4: core file \"C:\\WINDOWS\\system32\\alpha.dll\" of program \"SW-ALPHA\" lies in a "
             "folder of Windows",
             "warning: SID_SW_FL.hdb:1: folder name \"Temp\" of program \"SW-ALPHA\" is also the name of a Windows or "
             "profile folder",
             "warning: SID_SW_RAXC.hdb:1: COM module \"shell32.dll\" of program \"SW-ALPHA\" is a module of Windows\n",
             "warning: SID_SW_RN.hdb:1: registry key \"HKLM\\SOFTWARE\\Microsoft\\Windows\" of program \"SW-ALPHA\" "
             "is protected",
             "warning: SID_SW_RN.hdb:4: registry value \"HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon|"
             "\"Userinit\"\" of program \"SW-ALPHA\" is protected",
             "warning: SID_SW_RN.hdb:5: registry value \"HKCU\\Environment|\"TEMP\"\" of program \"SW-ALPHA\" is protected",
             "warning: SID_SW_RN.hdb:6: registry value \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run|"
             "\"Beta Agent\"\" of program \"SW-ALPHA\" is protected",
         })
        CHECK_MENTIONS(run.err, line);
    // The eleven warnings and nothing else (the program's own values go); the note does not count.
    CHECK_MENTIONS(run.err, path + ": 11 fault(s)\n");
}

// Dump prints a "[name]" header, then each line it can decode, and in place of the damaged line it
// prints "! line N:" with the reason. It still exits with 1.
TEST(DumpShowsWhereALineIsDamaged) {
    ScopedTempFolder scratch;
    const std::string package = scratch / "damaged.hdb3";
    // The same short second line as the "short line" verify case, so both commands must agree on
    // the line number and the reason.
    WriteFile(package, WithText("SID_SW_FL.hdb", FolderLineTwo("0A0B0C")));
    const ToolRun dump = RunHdbtool({"dump", package, "SID_SW_FL.hdb"}, scratch.Path());
    CHECK_EQ(dump.exit_code, 1);
    // The expected text is exact, including the blank line that closes the file's block.
    CHECK_EQ(dump.out, std::string("[SID_SW_FL.hdb]\nSW-ALPHA|AlphaDir\n! line 2: Stream read error\n\n"));
}

// Every pairing of the three types with the nine categories must show up in the dump, 27 headers
// in all, so no category goes unused in the package.
TEST(ShippedPackageVerifiesAndUsesEveryCategory) {
    ScopedTempFolder scratch;
    // Only the OK prefix is checked, because the counts depend on the package's contents.
    const ToolRun verify = RunHdbtool({"verify", SHIPPED_PACKAGE}, scratch.Path());
    CHECK_EQ(verify.exit_code, 0);
    CHECK_MENTIONS(verify.out, "OK: ");

    // Given no file name, dump prints every file in the package, each under its own header.
    const ToolRun dump = RunHdbtool({"dump", SHIPPED_PACKAGE}, scratch.Path());
    CHECK_EQ(dump.exit_code, 0);
    for (const char* type : {"MW", "SW", "NM"})
        for (const char* category : {"MAPPED", "LI", "IDN", "FL", "PR", "CF", "IS", "RAXC", "RN"})
            CHECK_MENTIONS(dump.out, std::string("[SID_") + type + "_" + category + ".hdb]");
}
