// qvrelease through the real executable: signing fills every entry's hash and size where the
// program reads them, keeps the rest of the control file byte for byte and writes a signature
// OpenSSL accepts; checking passes a sound folder and names every fault while still reporting
// every entry; a folder or key that cannot be vouched for is refused and nothing is written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "file_system.h"
#include "fixtures.h"
#include "tool_runner.h"

namespace {

// Private key used for signing. The matching public key lets both the tool's check and the OpenSSL
// command confirm the signature.
const std::string kKey = std::string(TEST_KEY_FOLDER) + "/test_update_key.pem";
const std::string kPublicKey = std::string(TEST_KEY_FOLDER) + "/test_update_key.pub.pem";
// SHA-256 of "database bytes" and "program bytes", the two files of every test folder.
const std::string kDatabaseHash = "9b76aee208d5c14d1920b0498a3d06fff761dcc6ef7b16d0fcecaa233181e248";
// The two hashes stay fixed because UpdateFolder always writes the same two contents. Their
// lengths, 14 and 13 bytes, are the filesize values that signing adds.
const std::string kProgramHash = "d65a3f878bd10ea32143bb3168cf9747b1927b358b3da52dc4d616eebb40b7cc";

// A database update and a program update; the program's url gives the local name "v=2".
const std::string kControl =
    "; the test update\r\n[update]\r\nnewversion=1.0.1.0\r\n[files]\r\ncount=2\r\n\r\n"
    "[file1]\r\nurl=http://h/QV/REZ.hdb3\r\nsha256=stale\r\ntargetdir={APP}\r\n\r\n"
    "; the program\r\n[file2]\r\nurl=http://h/QV/Kestrune.exe?v=2\r\n";

// Wraps a word in single quotes for the shell commands built below, so a path with spaces or "="
// reaches openssl as a single argument.
std::string Shell(const std::string& word) { return "'" + word + "'"; }

// An update folder holding the control file and the files entries may name.
class UpdateFolder {
public:
    // path_ is built from scratch_. This works only because scratch_ is declared before path_ and
    // so is constructed first; swapping the two members would use a folder that does not exist
    // yet.
    explicit UpdateFolder(const std::string& control) : path_(scratch_ / "QV") {
        CreateDirectories(path_);
        // The control file is written byte for byte, so tests can compare the signed result
        // against exact CRLF or LF text.
        WriteFile(File("qv_update.INF"), control);
        WriteFile(File("REZ.hdb3"), "database bytes");
        WriteFile(File("v=2"), "program bytes");
        // empty.dat exists for the refusal of an empty entry, while REZ.hdb3 and v=2 hold the
        // contents the fixed hashes were taken from.
        WriteFile(File("empty.dat"), "");
    }

    std::string File(const std::string& name) const { return JoinPath(path_, name); }
    // Reads the control file back after the tool has run, for byte-for-byte comparison.
    std::string Control() const { return ReadFile(File("qv_update.INF")); }

    // Defaults to the test private key; the refusal cases pass other keys through Run instead.
    ToolRun Sign(const std::string& key = kKey) const { return Run({"sign", path_, "--key", key}); }
    ToolRun Check(const std::string& public_key = kPublicKey) const {
        return Run({"check", path_, "--public-key", public_key});
    }
    // All subcommands go through here, so tests can add options such as --serial or --valid-days
    // that Sign and Check do not take.
    ToolRun Run(const std::vector<std::string>& arguments) const {
        return RunTool(QVRELEASE_PATH, arguments, scratch_.Path());
    }
    // What the program's verification does, by OpenSSL's own command.
    bool OpenSslVerifies(const std::string& public_key) const {
        // Uses openssl dgst -sha256, so a pass shows the tool wrote an ordinary SHA-256 signature
        // over the control file's exact bytes.
        const std::string command = "openssl dgst -sha256 -verify " + Shell(public_key) + " -signature " +
                                    Shell(File("qv_update.INF.sig")) + " " + Shell(File("qv_update.INF")) +
                                    " >/dev/null 2>&1";
        // Output is discarded; only the exit status counts, and 0 means the signature verified.
        return std::system(command.c_str()) == 0;
    }
    // Signs the control file again outside the tool after a test edits it. The signature is then
    // valid, and the edit is the only fault that check can find.
    void SignByHand() const {
        const std::string command = "openssl dgst -sha256 -sign " + Shell(kKey) + " -out " +
                                    Shell(File("qv_update.INF.sig")) + " " + Shell(File("qv_update.INF"));
        // A failing openssl here would turn every later expectation of the row into noise, so its
        // status is checked.
        CHECK_EQ(std::system(command.c_str()), 0);
    }

private:
    // Must stay declared before path_, which the constructor derives from it.
    ScopedTempFolder scratch_;
    std::string path_;
};

// Replaces only the first occurrence. When from is absent, the failed CHECK records it and the
// text comes back unchanged, so the row still runs and reports its own results.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    CHECK(at != std::string::npos);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST(sign_fills_each_entry_where_the_program_reads_it_and_keeps_the_rest) {
    const struct {
        const char* name;
        // In the first row, sha256=stale is replaced where it stands and filesize=14 goes after
        // targetdir, the last key of [file1]. serial=1 goes after newversion, and [file2] gets
        // both keys after its url. Where [update] is missing, it is appended at the end.
        std::string control, signed_control;
    } cases[] = {
        {"CRLF file: a stale hash replaced where it stands, the size added after the section's last key",
         kControl,
         "; the test update\r\n[update]\r\nnewversion=1.0.1.0\r\nserial=1\r\n[files]\r\ncount=2\r\n\r\n"
         "[file1]\r\nurl=http://h/QV/REZ.hdb3\r\nsha256=" + kDatabaseHash +
             "\r\ntargetdir={APP}\r\nfilesize=14\r\n\r\n"
             "; the program\r\n[file2]\r\nurl=http://h/QV/Kestrune.exe?v=2\r\nsha256=" + kProgramHash +
             "\r\nfilesize=13\r\n"},
        {"names in any case, a repeated key dropped, a repeated section left as the program ignores it",
         "[Files]\ncount = 1\n[ FILE1 ]\n  SHA256 = old\nurl = \"http://h/QV/REZ.hdb3\"\nFileSize=1\nfilesize=2\n"
         "; sha256=in a comment\n[file1]\nsha256=ignored\n",
         "[Files]\ncount = 1\n[ FILE1 ]\nsha256=" + kDatabaseHash + "\nurl = \"http://h/QV/REZ.hdb3\"\nfilesize=14\n"
         "; sha256=in a comment\n[file1]\nsha256=ignored\n[update]\nserial=1\n"},
        {"last line without line ending", "[files]\ncount=1\n[file1]\nurl=http://h/QV/REZ.hdb3",
         "[files]\ncount=1\n[file1]\nurl=http://h/QV/REZ.hdb3\nsha256=" + kDatabaseHash +
             "\nfilesize=14\n[update]\nserial=1\n"},
        {"no file entries: only the serial added", "[update]\nunconditional=1\n[files]\ncount=0\n",
         "[update]\nunconditional=1\nserial=1\n[files]\ncount=0\n"},
    };
    for (const auto& row : cases) {
        check::Context context(row.name);
        // A fresh folder per row, so each signing starts from no serial and the expected text
        // holds serial=1.
        const UpdateFolder folder(row.control);
        const ToolRun signing = folder.Sign();
        CHECK_EQ(signing.exit_code, 0);
        CHECK_EQ(signing.err, "");
        // Exact equality: any change outside the keys signing owns, such as comments, spacing or
        // line endings, fails the row.
        CHECK_EQ(folder.Control(), row.signed_control);
        // The tool's own check below could agree with a faulty signer; OpenSSL gives an
        // independent verdict.
        CHECK(folder.OpenSslVerifies(kPublicKey));
        const ToolRun checking = folder.Check();
        CHECK_EQ(checking.exit_code, 0);
        CHECK_MENTIONS(checking.out, "qv_update.INF.sig: ok\n");
        // "no expires=" because no row here sets an expiry date.
        CHECK_MENTIONS(checking.out, "[update] serial=1, no expires=: ok\n");
        CHECK_MENTIONS(checking.out, "is ready to publish\n");
    }
    // A separate run checks the per-entry lines of the two-entry control file and the order they
    // come in.
    const UpdateFolder folder(kControl);
    CHECK_EQ(folder.Sign().exit_code, 0);
    CHECK_MENTIONS(folder.Check().out, "[file1] REZ.hdb3: ok\n[file2] v=2: ok\n");
}

// The example update folder's layout (a database and a program) signs and checks; its
// newchecksum is the byte sum that signing reports for its database.
TEST(example_control_file_signs_and_checks) {
    // The example's program entry needs a file named Kestrune.exe, which is added with the same
    // bytes as v=2 so the fixed hash still holds.
    const UpdateFolder folder(ReadFile(EXAMPLE_CONTROL_FILE));
    WriteFile(folder.File("Kestrune.exe"), "program bytes");
    const ToolRun signing = folder.Sign();
    CHECK_EQ(signing.exit_code, 0);
    // Signing reports size, hash and byte sum for the database, and the same byte sum must then
    // appear in the control file as newchecksum.
    CHECK_MENTIONS(signing.out, "[file1] REZ.hdb3: 14 bytes, sha256 " + kDatabaseHash + ", byte sum 0x0000057B\n");
    CHECK_MENTIONS(folder.Control(), "\r\nnewchecksum=0x0000057B\r\n");
    CHECK_EQ(folder.Check().exit_code, 0);
}

TEST(check_names_each_fault_and_still_reports_every_entry) {
    const struct {
        const char* name;
        // Damages a signed folder in one way. A captureless lambda converts to this function
        // pointer.
        void (*spoil)(const UpdateFolder& folder);
        std::string public_key;
        const char* fault;
        // A line for something the damage did not touch, showing that the check goes on past the
        // first fault.
        const char* still_ok;
    } cases[] = {
        {"database changed, its length kept",
         [](const UpdateFolder& f) { WriteFile(f.File("REZ.hdb3"), "database bytez"); }, kPublicKey,
         "[file1] REZ.hdb3: SHA-256 differs from the control file's sha256\n", "[file2] v=2: ok\n"},
        {"program missing", [](const UpdateFolder& f) { std::remove(f.File("v=2").c_str()); }, kPublicKey,
         "[file2] v=2: missing from the folder\n", "[file1] REZ.hdb3: ok\n"},
        {"control file changed after signing",
         [](const UpdateFolder& f) { WriteFile(f.File("qv_update.INF"), f.Control() + "\r\n"); }, kPublicKey,
         "qv_update.INF.sig: does not match qv_update.INF and the public key\n", "[file1] REZ.hdb3: ok\n"},
        {"signature missing", [](const UpdateFolder& f) { std::remove(f.File("qv_update.INF.sig").c_str()); },
         kPublicKey, "qv_update.INF.sig: missing\n", "[file2] v=2: ok\n"},
        {"signed with another key", [](const UpdateFolder&) {}, OTHER_PUBLIC_KEY,
         "qv_update.INF.sig: does not match qv_update.INF and the public key\n", "[file1] REZ.hdb3: ok\n"},
        {"filesize edited and signed again",
         [](const UpdateFolder& f) {
             // Raising filesize by one and signing again leaves a valid signature, so only the
             // size mismatch, 14 against 15, is reported.
             WriteFile(f.File("qv_update.INF"), Replaced(f.Control(), "filesize=14", "filesize=15"));
             f.SignByHand();
         },
         kPublicKey, "[file1] REZ.hdb3: size 14 differs from the control file's filesize 15\n",
         "qv_update.INF.sig: ok\n"},
        {"sha256 removed and signed again",
         [](const UpdateFolder& f) {
             // Removes file2's sha256 line together with its CRLF, so no blank line is left
             // behind.
             WriteFile(f.File("qv_update.INF"), Replaced(f.Control(), "sha256=" + kProgramHash + "\r\n", ""));
             f.SignByHand();
         },
         kPublicKey, "[file2] v=2: the control file gives no sha256\n", "[file1] REZ.hdb3: ok\n"},
        {"an expiry date in the past added and signed again",
         [](const UpdateFolder& f) {
             // Inserted right after serial=1, inside [update], where signing put the serial.
             WriteFile(f.File("qv_update.INF"), Replaced(f.Control(), "serial=1\r\n", "serial=1\r\nexpires=1/1/2020\r\n"));
             f.SignByHand();
         },
         kPublicKey, "[update] serial=1, expires=1/1/2020: the file has expired: clients refuse it\n",
         "qv_update.INF.sig: ok\n"},
        {"serial removed and signed again",
         [](const UpdateFolder& f) {
             // With the serial gone, check must ask for the folder to be signed again.
             WriteFile(f.File("qv_update.INF"), Replaced(f.Control(), "serial=1\r\n", ""));
             f.SignByHand();
         },
         kPublicKey, "[update] serial=, no expires=: no serial: sign the folder again\n", "[file2] v=2: ok\n"},
    };
    for (const auto& row : cases) {
        check::Context context(row.name);
        const UpdateFolder folder(kControl);
        // Each row starts from a properly signed folder, so the damage step alone causes the
        // fault.
        CHECK_EQ(folder.Sign().exit_code, 0);
        row.spoil(folder);
        const ToolRun checking = folder.Check(row.public_key);
        // Exactly one fault per row: exit code 1 on the run and a count of 1 on stderr.
        CHECK_EQ(checking.exit_code, 1);
        CHECK_MENTIONS(checking.out, row.fault);
        CHECK_MENTIONS(checking.out, row.still_ok);
        CHECK_MENTIONS(checking.err, "is not ready to publish: 1 fault\n");
    }
}

TEST(sign_refuses_what_it_cannot_vouch_for_and_writes_nothing) {
    ScopedTempFolder keys;
    const std::string weak_key = keys / "weak.pem";
    // Generates a fresh 1024-bit RSA key, which signing must refuse as too weak.
    CHECK_EQ(std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + Shell(weak_key) +
                          " 2>/dev/null")
                             .c_str()),
             0);
    // Ends right after the url's folder prefix, so each row appends the local name it tests; with
    // nothing appended, the url names a folder.
    const std::string one_entry = "[files]\ncount=1\n[file1]\nurl=http://h/QV/";
    // Names the existing database and ends with an [update] header, so rows can append a serial or
    // expires line inside that section.
    const std::string sound = one_entry + "REZ.hdb3\n[update]\n";
    const struct {
        const char* name;
        std::string control, key;
        const char* report;
        // Extra command-line options; rows that leave it out get none. Only the "--serial 7" row
        // uses it, against a file serial of 8.
        std::vector<std::string> options = {};
    } cases[] = {
        {"serial garbage", sound + "serial=seven\n", kKey, "[update] serial=seven is no serial"},
        {"serial at its end", sound + "serial=4294967295\n", kKey, "no serial is left above it"},
        {"given serial below the file's", sound + "serial=8\n", kKey,
         "--serial 7 is below the control file's serial 8", {"--serial", "7"}},
        {"expiry date passed", sound + "expires=31/12/2020\n", kKey, "[update] expires=31/12/2020 has passed"},
        {"expiry date garbage", sound + "expires=soon\n", kKey, "[update] expires=soon is no date dd/mm/yyyy"},
        {"file missing", one_entry + "absent.dat\n", kKey, "[file1] absent.dat: no such file in "},
        {"file empty", one_entry + "empty.dat\n", kKey, "[file1] empty.dat: the file is empty"},
        {"device name", one_entry + "CON\n", kKey, "[file1] url http://h/QV/CON gives no safe local file name"},
        {"dot-dot", one_entry + "..\n", kKey, "[file1] url http://h/QV/.. gives no safe local file name"},
        {"url naming a folder", one_entry + "\n", kKey, "[file1] url http://h/QV/ gives no safe local file name"},
        {"control file as an entry", one_entry + "QV_UPDATE.INF\n", kKey,
         "[file1] QV_UPDATE.INF: the control file and its signature cannot be entries"},
        {"section missing behind a sound one", "[files]\ncount=2\n[file1]\nurl=http://h/QV/REZ.hdb3\n", kKey,
         "[file2] has no url (is the section missing?)"},
        {"count garbage", "[files]\ncount=many\n", kKey, "[files] count is missing or not a number from 0 to 1000"},
        {"count missing", "[update]\nnewversion=1.0.1.0\n", kKey, "[files] count is missing"},
        {"count beyond what the program reads", "[files]\ncount=1001\n", kKey, "[files] count is missing"},
        {"byte-order mark", "\xEF\xBB\xBF" + one_entry + "REZ.hdb3\n", kKey, "starts with a UTF-8 byte-order mark"},
        {"key absent", one_entry + "REZ.hdb3\n", keys / "absent.pem", "cannot open the key "},
        {"public key given", one_entry + "REZ.hdb3\n", kPublicKey, "no private key in "},
        {"weak key", one_entry + "REZ.hdb3\n", weak_key, "holds an RSA key of 1024 bits"},
    };
    for (const auto& row : cases) {
        check::Context context(row.name);
        const UpdateFolder folder(row.control);
        // folder.File("") names the update folder itself as the tool's folder argument.
        std::vector<std::string> arguments = {"sign", folder.File(""), "--key", row.key};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const ToolRun signing = folder.Run(arguments);
        CHECK_EQ(signing.exit_code, 1);
        CHECK_MENTIONS(signing.err, row.report);
        // A refusal must leave the control file byte for byte as written and create no signature.
        CHECK_EQ(folder.Control(), row.control);
        CHECK(!FileExists(folder.File("qv_update.INF.sig")));
    }
    const UpdateFolder folder(kControl);
    // Usage errors must exit with 2, apart from the 1 of refusals. The lists cover no key,
    // --serial without a value or with -1, --valid-days of 0 or 3651, a repeated --key, and
    // --serial with no key.
    const std::vector<std::string> usage_errors[] = {
        {"sign", folder.File("")},
        {"sign", folder.File(""), "--key", kKey, "--serial"},
        {"sign", folder.File(""), "--key", kKey, "--serial", "-1"},
        {"sign", folder.File(""), "--key", kKey, "--valid-days", "0"},
        {"sign", folder.File(""), "--key", kKey, "--valid-days", "3651"},
        {"sign", folder.File(""), "--key", kKey, "--key", kKey},
        {"sign", folder.File(""), "--serial", "3"},
    };
    for (const std::vector<std::string>& arguments : usage_errors) {
        // The last argument is enough to tell the lists apart in a failure report.
        check::Context context(arguments.back());
        CHECK_EQ(folder.Run(arguments).exit_code, 2);
        // Usage errors must not touch the control file either.
        CHECK_EQ(folder.Control(), kControl);
    }
}

// Each signing makes the file newer than the last: clients refuse the older one if it is
// replayed. The serial goes up by one from the file's own, or to the one given; --valid-days
// writes the last day, in UTC, that clients act on the file.
TEST(sign_raises_the_serial_and_can_set_the_expiry_date) {
    const std::string files = "[files]\ncount=1\n[file1]\nurl=http://h/QV/REZ.hdb3\n";
    const struct {
        const char* name;
        std::string update;
        std::vector<std::string> options;
        // Only the start of the control file is compared, because [update] comes first and the
        // [files] part follows unchanged.
        const char* signed_update;
    } cases[] = {
        {"a file signed before serials counts as 0", "[update]\nunconditional=1\n", {},
         "[update]\nunconditional=1\nserial=1\n"},
        {"one above the file's, replaced where it stands", "[UPDATE]\nSerial = 41\nunconditional=1\n", {},
         "[UPDATE]\nserial=42\nunconditional=1\n"},
        {"a given serial", "[update]\nserial=41\n", {"--serial", "1000"}, "[update]\nserial=1000\n"},
        {"the file's own serial given again", "[update]\nserial=41\n", {"--serial", "41"}, "[update]\nserial=41\n"},
        {"an expiry date in the future kept", "[update]\nexpires=31/12/2999\n", {},
         "[update]\nexpires=31/12/2999\nserial=1\n"},
    };
    for (const auto& row : cases) {
        check::Context context(row.name);
        // [update] is placed before [files], so the serial and expires lines land in the compared
        // prefix. "Serial = 41" must come back as serial=42, written where it stood.
        const UpdateFolder folder(row.update + files);
        std::vector<std::string> arguments = {"sign", folder.File(""), "--key", kKey};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const ToolRun signing = folder.Run(arguments);
        CHECK_EQ(signing.exit_code, 0);
        // A given serial equal to the file's own is accepted and kept; the refusal test shows that
        // a lower one is refused.
        CHECK_EQ(folder.Control().substr(0, std::string(row.signed_update).size()), row.signed_update);
        CHECK(folder.OpenSslVerifies(kPublicKey));
    }

    // Signing the same folder again raises the serial once more.
    const UpdateFolder folder(kControl);
    // The first signing writes serial 1, and the second must read it back and write 2 in the same
    // place, after newversion.
    CHECK_EQ(folder.Sign().exit_code, 0);
    const ToolRun again = folder.Sign();
    CHECK_MENTIONS(again.out, "[update] serial=2\n");
    CHECK_MENTIONS(folder.Control(), "\r\nnewversion=1.0.1.0\r\nserial=2\r\n[files]");

    // The expiry date is the day so many days after today in UTC, as date(1) counts it.
    std::FILE* date = popen("date -u -d '+30 days' +%d/%m/%Y", "r");
    // Holds dd/mm/yyyy, which is 10 characters, plus date's newline and the terminator.
    char in_30_days[16] = {};
    // popen and pclose come from POSIX, not the C++ library; a failure to start date fails this
    // CHECK.
    CHECK(date && std::fgets(in_30_days, sizeof in_30_days, date));
    if (date) pclose(date);
    // Keeps the first 10 characters, dropping the newline that date prints.
    const std::string expires = "expires=" + std::string(in_30_days, 10);
    // The third signing of this folder, so the serial must become 3, with the expires line written
    // right after it.
    CHECK_EQ(folder.Run({"sign", folder.File(""), "--valid-days", "30", "--key", kKey}).exit_code, 0);
    CHECK_MENTIONS(folder.Control(), "\r\nserial=3\r\n" + expires + "\r\n[files]");
    // Check echoes the serial and the expiry date it read, and accepts a date 30 days ahead.
    CHECK_MENTIONS(folder.Check().out, "[update] serial=3, " + expires + ": ok\n");
}
