// Downloads under Wine's real WinInet from tests/update/http_server.py into a scratch folder
// that is also the temporary folder: what gets placed, what stays, which statuses and events.
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "check.h"
#include "http_download.h"
#include "signature_check.h"
#include "transport_fixture.h"
#include "win32/handles.h"

using update::DownloadEvents;
using update::DownloadExpectation;
using update::DownloadFile;
using update::DownloadOutcome;

namespace {

// Written to the target before each download. Whenever nothing is placed, the target must still
// hold exactly these bytes.
const std::string kOldContents = "the previous file\r\n";

// body.bin on the server: 10,000 bytes, two full blocks and 1,808 more.
const std::string& Body() {
    // The static lambda writes body.bin into the served folder only on the first call. Each test
    // calls Body() before requesting it, so the server has the file by then.
    static const std::string body = [] {
        std::string bytes = Pattern(10000, 1);
        WriteFile(ServedPath("body.bin"), bytes);
        return bytes;
    }();
    return body;
}

std::string UpperCase(std::string text) {
    // Upper-cases ASCII letters only, by subtracting 32 from a to z. It checks that the expected
    // SHA-256 is compared without regard to the case of its hex digits.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return text;
}

// {pos, size} of each progress event.
using Progress = std::vector<std::vector<int>>;

// One download with every event recorded.
struct Run {
    DownloadOutcome outcome;
    std::vector<ReportedStatus> statuses;
    Progress progress;
    std::vector<std::string> progress_paths, downloaded;
    // Counts calls to pump_messages, the hook that lets the window process its messages during the
    // transfer.
    int pumps = 0;
};

// With cancel_after_progress at -1 no cancel hook is set. With n of 0 or more, cancelling is
// requested once n progress events have been recorded. So 0 cancels before the first block, and 1
// cancels after the first.
Run Download(const std::string& url, const std::string& folder, const DownloadExpectation& expect = {},
             int cancel_after_progress = -1, const update::TransferTimeouts& timeouts = {}) {
    update::InternetHandle session = OpenTestSession();
    StatusRecorder recorder;
    Run run;
    DownloadEvents events;
    events.on_progress = [&](const std::string& path, int pos, int size) {
        run.progress.push_back({pos, size});
        run.progress_paths.push_back(path);
    };
    events.on_downloaded = [&](const std::string& path) { run.downloaded.push_back(path); };
    events.pump_messages = [&] { ++run.pumps; };
    if (cancel_after_progress >= 0)
        events.cancel_requested = [&] { return static_cast<int>(run.progress.size()) >= cancel_after_progress; };
    run.outcome = DownloadFile(session.Get(), url, folder, expect, events, recorder.reporter, timeouts);
    // Copied only after DownloadFile returns, so the list holds every status the download
    // reported.
    run.statuses = recorder.statuses;
    return run;
}

void CheckStatuses(const std::vector<ReportedStatus>& actual, const std::vector<ReportedStatus>& expected) {
    // Compares the whole lists in order. On a mismatch it prints both lists, so a missing or extra
    // status is visible.
    if (!(actual == expected))
        check::Fail(__FILE__, __LINE__,
                    "statuses:" + ShowStatuses(actual) + "\n      expected:" + ShowStatuses(expected));
}

// What holds after every download: the target is the new file when placed and the old one
// byte for byte otherwise, no temporary file is left, and "downloaded" fired for a placed file only.
void CheckTargetAndLeftovers(const Run& run, const ScratchTemporaryFolder& scratch, const std::string& new_contents) {
    const std::string& expected = run.outcome.placed ? new_contents : kOldContents;
    CHECK(ReadFile(run.outcome.local_path) == expected);
    // The scratch folder is also the temporary folder, so any temporary download left behind, from
    // success or failure, would show up here.
    CHECK_EQ(scratch.TemporaryDownloads(), std::vector<std::string>());
    CHECK_EQ(run.downloaded, run.outcome.placed ? std::vector<std::string>{run.outcome.local_path}
                                                : std::vector<std::string>());
}

}  // namespace

TEST(DownloadPlacesOnlyCompleteMatchingFiles) {
    Body();
    const std::string sha256 = update::Sha256OfFile(ServedPath("body.bin"));
    CHECK_EQ(sha256.size(), size_t(64));
    // Reads come in blocks of 4096 bytes, so 10,000 bytes give 4096, 8192 and then 10000. One last
    // event repeats 10000 at the end. The size is the announced length, or 0 when the server
    // announced none.
    const Progress whole = {{4096, 10000}, {8192, 10000}, {10000, 10000}, {10000, 10000}};
    const Progress whole_unannounced = {{4096, 0}, {8192, 0}, {10000, 0}, {10000, 0}};
    struct Case {
        const char* name;
        std::string path;  // on the server
        std::string local_name;
        DownloadExpectation expect;
        std::string failure;  // "" : placed
        std::vector<ReportedStatus> statuses;  // after "Download : <url>"
        Progress progress;
    };
    // "body.bin?id=7" is stored as "id=7". A 404 adds a status with code 6 and error 404. A
    // cut-short body reports 5000 of the 10,000 announced bytes after its two reads.
    const Case cases[] = {
        {"announced length", "body.bin", "body.bin", {}, "", {}, whole},
        {"no length announced", "nolength/body.bin", "body.bin", {}, "", {}, whole_unannounced},
        {"expected size and SHA-256, hex in upper case", "body.bin", "body.bin", {UpperCase(sha256), 10000}, "", {},
         whole},
        {"query names the file", "body.bin?id=7", "id=7", {}, "", {}, whole},
        {"not found", "404/body.bin", "body.bin", {}, "HTTP status 404", {{"Http status : 404", 6, 404}}, {}},
        {"empty body", "empty/body.bin", "body.bin", {}, "the server sent no data", {}, {{0, 0}}},
        {"cut short", "cut/5000/body.bin", "body.bin", {}, "the server sent 5000 of 10000 announced bytes", {},
         {{4096, 10000}, {5000, 10000}, {5000, 10000}}},
        {"SHA-256 differs", "body.bin", "body.bin", {std::string(64, '0'), -1}, "SHA-256 differs from the control file",
         {}, whole},
        {"size differs", "body.bin", "body.bin", {"", 9999}, "the file has 10000 bytes, the control file says 9999", {},
         whole},
    };
    for (const Case& row : cases) {
        CONTEXT(row.name);
        ScratchTemporaryFolder scratch;
        WriteFile(scratch / row.local_name, kOldContents);
        const std::string url = ServerUrl(row.path);
        const Run run = Download(url, scratch.Folder(), row.expect);

        CHECK_EQ(run.outcome.failure, row.failure);
        // A download is placed exactly when no failure text is given.
        CHECK_EQ(run.outcome.placed, row.failure.empty());
        CHECK(!run.outcome.cancelled);
        CHECK_EQ(run.outcome.local_path, scratch / row.local_name);
        CheckTargetAndLeftovers(run, scratch, Body());
        // Every download first reports "Download : <url>" with code 3. The row's own statuses
        // follow it.
        std::vector<ReportedStatus> statuses = {{"Download : " + url, 3, 0}};
        statuses.insert(statuses.end(), row.statuses.begin(), row.statuses.end());
        CheckStatuses(run.statuses, statuses);
        CHECK_EQ(run.progress, row.progress);
        // The window's messages before the first read, and never more than once per read.
        CHECK_EQ(run.pumps > 0, !row.progress.empty());
        CHECK(run.pumps <= static_cast<int>(row.progress.size()));
        // Progress always names the final local path, never the temporary file.
        for (const std::string& path : run.progress_paths) CHECK_EQ(path, run.outcome.local_path);
    }
}

// The slow/20 path makes the transfer slow enough for a cancel to land mid-transfer. A cancel
// before any block reports nothing extra. A cancel after the first block reports "OnlineUpdate
// process cancelled". In both cases the failure is "cancelled" and the old file stays.
TEST(DownloadCancelledKeepsTheOldFile) {
    Body();
    struct Case {
        const char* name;
        int cancel_after_progress;
        size_t progress_events;
        std::vector<ReportedStatus> statuses;  // after "Download : <url>"
    };
    const Case cases[] = {
        {"cancelled before the first block", 0, 0, {}},
        {"cancelled after the first block", 1, 1, {{"OnlineUpdate process cancelled", 0, 0}}},
    };
    for (const Case& row : cases) {
        CONTEXT(row.name);
        ScratchTemporaryFolder scratch;
        WriteFile(scratch / "body.bin", kOldContents);
        const std::string url = ServerUrl("slow/20/body.bin");
        const Run run = Download(url, scratch.Folder(), {}, row.cancel_after_progress);

        CHECK(run.outcome.cancelled);
        CHECK(!run.outcome.placed);
        CHECK_EQ(run.outcome.failure, "cancelled");
        CHECK_EQ(run.progress.size(), row.progress_events);
        CheckTargetAndLeftovers(run, scratch, Body());
        std::vector<ReportedStatus> statuses = {{"Download : " + url, 3, 0}};
        statuses.insert(statuses.end(), row.statuses.begin(), row.statuses.end());
        CheckStatuses(run.statuses, statuses);
    }
}

// A server that accepts and then says nothing, before its answer or in the middle of the body:
// the transfer ends at its receive time-out, says so, and the old file stays.
TEST(DownloadFromSilentServerEndsAtTheTimeOut) {
    Body();
    update::TransferTimeouts timeouts;
    // Two seconds, which the failure text gives as "2 s".
    timeouts.receive_ms = 2000;
    const struct {
        const char* name;
        const char* path;
        bool answered;  // the headers came: no system error, the blocks before the silence counted
    } cases[] = {
        {"no answer at all", "stall/body.bin", false},
        {"silent after 5000 bytes", "hang/5000/body.bin", true},
    };
    for (const auto& row : cases) {
        CONTEXT(row.name);
        ScratchTemporaryFolder scratch;
        WriteFile(scratch / "body.bin", kOldContents);
        const std::string url = ServerUrl(row.path);
        const Run run = Download(url, scratch.Folder(), {}, -1, timeouts);

        CHECK(!run.outcome.placed && !run.outcome.cancelled);
        CONTEXT("failure: " + run.outcome.failure);
        // rfind with position 0 tests that the failure starts with this text.
        CHECK_EQ(run.outcome.failure.rfind("time-out: the server sent nothing for 2 s", 0), size_t(0));
        // Once headers have come, the failure also says how far the body got. The hang after 5000
        // bytes had counted one full block of 4096 before the silence.
        CHECK_EQ(run.outcome.failure.find("after 4096 bytes") != std::string::npos, row.answered);
        CheckTargetAndLeftovers(run, scratch, Body());
        // An answered request reports only the opening status. An unanswered one reports three:
        // the opening status, a system error, and "File not found" with codes 2 and 1.
        CHECK_EQ(run.statuses.size(), size_t(row.answered ? 1 : 3));
        if (!row.answered && run.statuses.size() == 3)
            CHECK(run.statuses[2] == (ReportedStatus{"File not found : " + url, 2, 1}));
    }
}

TEST(DownloadReplacesReadOnlyHiddenTarget) {
    ScratchTemporaryFolder scratch;
    const std::string target = scratch / "body.bin";
    WriteFile(target, kOldContents);
    // The read-only and hidden attributes must not stop the new file from replacing the target.
    CHECK(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const Run run = Download(ServerUrl("body.bin"), scratch.Folder());

    CHECK_EQ(run.outcome.failure, "");
    CHECK(run.outcome.placed);
    CheckTargetAndLeftovers(run, scratch, Body());
}

TEST(DownloadLeavesTargetInUse) {
    ScratchTemporaryFolder scratch;
    LogFileAt log(scratch / "update.log");
    const std::string target = scratch / "body.bin";
    WriteFile(target, kOldContents);
    // Open as a running program's file is: others may read and write it, not delete it.
    KernelHandle in_use(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    CHECK(in_use.IsOpen());
    const std::string url = ServerUrl("body.bin");
    const Run run = Download(url, scratch.Folder());
    in_use.Reset();

    CHECK(!run.outcome.placed);
    // The failure names the target and its error, and says the file is left unchanged.
    CHECK_EQ(run.outcome.failure.rfind("cannot replace " + target + ", it stays as it was (error ", 0), size_t(0));
    CheckTargetAndLeftovers(run, scratch, Body());
    // A target that cannot be deleted is reported with status 19 and error 6. It is also written
    // to the log, as the next check shows.
    CheckStatuses(run.statuses, {{"Download : " + url, 3, 0}, {"Cannot delete file : " + target, 19, 6}});
    CHECK_EQ(ReadFile(scratch / "update.log"), "Unable to delete file " + target + "\r\n");
}

TEST(DownloadIntoMissingFolderFails) {
    ScratchTemporaryFolder scratch;
    LogFileAt log(scratch / "update.log");
    const std::string url = ServerUrl("body.bin");
    // The folder does not exist, so moving the completed temporary file into it must fail.
    const Run run = Download(url, scratch / "missing\\");

    CHECK(!run.outcome.placed);
    CHECK_EQ(run.outcome.failure.rfind("cannot move ", 0), size_t(0));
    CHECK_EQ(scratch.TemporaryDownloads(), std::vector<std::string>());
    CHECK(run.downloaded.empty());
    CHECK_EQ(run.statuses.size(), size_t(2));
    if (run.statuses.size() == 2) {
        CONTEXT(run.statuses[1].text);
        // The temporary file lives in the scratch folder and its name begins with "QVU".
        CHECK_EQ(run.statuses[1].text.rfind("Cannot rename file : " + scratch.Folder() + "QVU", 0), size_t(0));
        CHECK_EQ(run.statuses[1].status_code, 19);
        CHECK_EQ(run.statuses[1].error_code, 7);
    }
    const std::string log_text = ReadFile(scratch / "update.log");
    CHECK_EQ(log_text.rfind("Unable to rename file " + scratch.Folder() + "QVU", 0), size_t(0));
    CHECK(log_text.find(" to " + scratch.Folder() + "missing\\body.bin\r\n") != std::string::npos);
}

TEST(DownloadFromUnreachableServerReportsSystemError) {
    ScratchTemporaryFolder scratch;
    const std::string url = UnreachableUrl("body.bin");
    const Run run = Download(url, scratch.Folder());

    CHECK(!run.outcome.placed);
    CHECK_EQ(run.outcome.failure.rfind("cannot reach " + url + ": ", 0), size_t(0));
    // The failure carries the WinInet error number; only its first digits are checked.
    CHECK(run.outcome.failure.find(" (error 120") != std::string::npos);
    CHECK_EQ(run.statuses.size(), size_t(3));
    if (run.statuses.size() == 3) {
        // The system-error status in the middle has text that varies by system, so only the first
        // and last statuses are compared exactly.
        CheckStatuses({run.statuses[0], run.statuses[2]},
                      {{"Download : " + url, 3, 0}, {"File not found : " + url, 2, 1}});
        // The system's own text for the WinInet error, not a made-up one.
        CHECK_EQ(run.statuses[1].text.rfind("System error : ", 0), size_t(0));
        CHECK(run.statuses[1].text.size() > std::string("System error : ").size());
        // The status must carry the system's wording, not a generic "error N" text.
        CHECK(run.statuses[1].text.find("System error : error ") == std::string::npos);
        CHECK_EQ(run.statuses[1].status_code, 1);
        CHECK(run.statuses[1].error_code > 12000 && run.statuses[1].error_code < 12200);
    }
    CHECK(run.progress.empty());
    CHECK_EQ(scratch.TemporaryDownloads(), std::vector<std::string>());
}

// Names are refused before any request is sent. Because nothing listens at the unreachable URL, a
// request would have added a system error and "File not found". The lone opening status proves
// that no request was made.
TEST(DownloadRefusesUnsafeNamesWithoutRequest) {
    struct Case {
        const char* path;
        const char* failure;
    };
    const Case cases[] = {
        {"CON", "file name refused: CON"},
        {"files/lpt1.txt", "file name refused: lpt1.txt"},
        {"files/..", "file name refused: .."},
        {"files/", "file name refused: (none)"},
        {"files/a:b", "file name refused: a:b"},
        {"files/name.", "file name refused: name."},
    };
    // One scratch folder serves all rows. The final check shows that no row left a temporary file.
    ScratchTemporaryFolder scratch;
    for (const Case& row : cases) {
        CONTEXT(row.path);
        // Nothing listens there: a request would add a system error and "File not found".
        const std::string url = UnreachableUrl(row.path);
        const Run run = Download(url, scratch.Folder());
        CHECK(!run.outcome.placed);
        CHECK_EQ(run.outcome.failure, row.failure);
        CheckStatuses(run.statuses, {{"Download : " + url, 3, 0}});
        CHECK(run.progress.empty());
    }
    CHECK_EQ(scratch.TemporaryDownloads(), std::vector<std::string>());
}

// On the first progress event the log is pointed into the missing folder "gone", and cancelling is
// then requested. Logging the cancel status throws std::runtime_error. Even so, the temporary file
// is removed and the old target is kept.
TEST(DownloadStoppedByLogErrorLeavesNoTemporaryFile) {
    ScratchTemporaryFolder scratch;
    LogFileAt log(scratch / "update.log");
    WriteFile(scratch / "body.bin", kOldContents);
    update::InternetHandle session = OpenTestSession();
    StatusRecorder recorder;
    // With logging on, the reporter also writes each status to the log file, which is where the
    // error arises.
    recorder.reporter.logging = true;
    DownloadEvents events;
    int progress_events = 0;
    // The log becomes unwritable during the transfer; the cancel's status then cannot be logged.
    events.on_progress = [&](const std::string&, int, int) {
        ++progress_events;
        update::SetLogFileName(scratch / "gone\\update.log");
    };
    events.cancel_requested = [&] { return progress_events > 0; };
    CHECK_THROWS(std::runtime_error,
                 DownloadFile(session.Get(), ServerUrl("body.bin"), scratch.Folder(), {}, events, recorder.reporter),
                 nullptr);
    // The throw ends the transfer right after the first block.
    CHECK_EQ(progress_events, 1);
    CHECK_EQ(ReadFile(scratch / "body.bin"), kOldContents);
    CHECK_EQ(scratch.TemporaryDownloads(), std::vector<std::string>());
}
