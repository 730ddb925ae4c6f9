// TOnlineUpdate: the update client. One run fetches the signed control file, decides whether
// an update is available, carries out its messages and commands, selects the entries newer than
// the installed files, asks once, downloads and verifies each, places it, and reports. A run
// that brought program components hands them to qvsetup.exe and ends the program.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_entries.h"
#include "ini_text.h"
#include "status_report.h"
#include "update_host.h"

namespace update {

// The maker's control file; a command-line switch of the front ends points a run elsewhere.
extern const char kMakerUpdateUrl[];
// The database package, replaced only after it was unpacked and decoded in a scratch folder.
extern const char kDatabasePackageName[];

enum TOnlineUpdateUpdate { ouuPromptOnce, ouuPromptAll, ouuSilent };

// One selected entry that did not reach its place, and why.
struct FailedFile {
    std::string name;
    std::string reason;
};

// What became of the control file in a run.
enum class ControlFileStatus {
    kNotFetched,  // the run ended before it, or it could not be downloaded
    kUntrusted,   // no signature, a wrong one, or a serial= or expires= that cannot be read
    kReplayed,    // signed, but its serial is below the highest accepted before: an older file
    kExpired,     // signed, but its expires= day has passed
    kTrusted,     // verified and fresh: acted on
};

// What a run did, for the front ends' closing words and the console's exit code.
struct UpdateOutcome {
    ControlFileStatus control_file = ControlFileStatus::kNotFetched;
    bool update_available = false;
    std::vector<std::string> selected;  // descriptions of the entries kept for download
    bool declined = false;              // a question or dialog was answered No
    std::vector<std::string> placed;    // local paths of the files put in place
    std::vector<FailedFile> failed;
    std::vector<std::string> components_left;  // components the console leaves to the window
    std::string stopped;                // why the run ended before its work, when it did
    bool cancelled = false;             // Cancel was asked for: what was not finished was dropped
    bool AllPlaced() const { return !selected.empty() && failed.empty() && !declined; }
    bool ControlFileTrusted() const { return control_file == ControlFileStatus::kTrusted; }
};

class TOnlineUpdate {
public:
    explicit TOnlineUpdate(UpdateHost& host);
    ~TOnlineUpdate();
    TOnlineUpdate(const TOnlineUpdate&) = delete;
    TOnlineUpdate& operator=(const TOnlineUpdate&) = delete;

    // Configuration, read at each use.
    std::string Agent = "TOnlineUpdate";
    std::string URL = kMakerUpdateUrl;
    std::string Version = "2.1.3.0";
    bool Logging = false;
    std::string LogFileName = "QV_update.LOG";
    TOnlineUpdateUpdate UpdateUpdate = ouuPromptOnce;
    // The program's own components are fetched and handed to qvsetup.exe; the console leaves
    // them to the window and only lists them.
    bool ReplaceComponents = true;
    // DER public key that must have signed the control file.
    std::vector<unsigned char> PublicKey;

    // Events: on the window's thread during a threaded run (each handed over, the run waiting for
    // it), on the calling thread during Execute.
    std::function<void(int FileIdx, const std::string& FileDescription, std::string& URL)> OnBeforeFileDownload;
    std::function<void(const std::string& FileName, int Pos, int Size)> OnFileProgress;
    std::function<void(const std::string& FileName)> OnFileDownloaded;
    std::function<void(std::vector<std::string>& List)> OnGetFileList;
    std::function<void()> OnSuccess;
    std::function<void()> OnThreadUpdateDone;
    std::function<void(const std::string& StatusStr, int StatusCode, int ErrCode)> OnStatus;
    // A run that stopped for a reason the user must read (an untrusted control file, ...).
    std::function<void(const std::string& Reason)> OnRunStopped;
    // Some selected files did not reach their place; the installed ones are unchanged.
    std::function<void(const std::vector<FailedFile>& Files)> OnFilesFailed;
    // A new database package was placed at this path.
    std::function<void(const std::string& PackagePath)> OnDatabasePlaced;
    // Instead of ending the process after qvsetup.exe was started.
    std::function<void()> OnAppDoClose;

    // Starts a run on a worker thread and returns at once: the transfers run there, the events,
    // boxes and dialogs on the calling (window) thread, which must keep its message loop going;
    // the end comes as OnThreadUpdateDone on it. Nothing is started while Busy.
    void StartThreadedUpdate();
    // A run on the calling thread, to its end. An error that stops it is reported as a stopped
    // run, never thrown.
    UpdateOutcome Execute();
    // Asks the run to stop, from any thread (the window's cancel button, a console's Ctrl+C):
    // the transfer under way stops after its next block, or at its time-out when the server
    // says nothing; a file not wholly fetched is dropped and nothing further is done.
    void Cancel() { cancelled_ = true; }
    bool Busy() const { return busy_; }
    const UpdateOutcome& LastOutcome() const { return outcome_; }

private:
    class RunThread;
    friend class RunThread;

    // One transfer into the temporary folder, with the client's events.
    struct Transfer {
        bool placed = false;
        std::string local_path, failure;
    };

    void Run();
    // Run, with any error that escapes it reported as a stopped run.
    void RunReportingFailure();
    void ReportFailure(const std::string& failure);
    void ThreadDone();
    // The host as the run's thread meets it, and work on the window's thread: through the run
    // thread's invoker during a threaded run, directly otherwise.
    UpdateHost& Host();
    void OnWindowThread(const std::function<void()>& work);
    template <typename Event, typename... Arguments>
    void Fire(const Event& event, Arguments&&... arguments) {
        if (event) OnWindowThread([&] { event(arguments...); });
    }
    void ReportStartOfRun();
    int Connect();
    int GetControlFile();
    bool AcceptFreshControlFile();
    void RefuseControlFile(ControlFileStatus status, int number, const std::string& argument);
    void ReadApplicationSection();
    bool CheckAndDownload();
    int ProcessActions();
    bool WhatsNewAndLicence();
    std::string FetchText(const std::string& url);
    void SetComponentsAside();
    bool IsComponent(const std::string& name) const;
    void DownloadSelected();
    void PutInTargetFolder(const TFileDescription& entry, const std::string& local_path);
    void Fail(const std::string& name, const std::string& reason);
    void Finish();
    void Disconnect();
    bool RestartCondition() const;
    void Restart();
    Transfer Download(const std::string& url, const std::string& sha256, int64_t size);
    std::string Expand(const std::string& value) const;
    void Status(int number, const std::string& argument, int status_code, int error_code = 0);
    void StopRun(const std::string& reason);

    UpdateHost& host_;
    StatusReporter status_;
    bool busy_ = false;
    std::atomic<bool> cancelled_{false};
    bool connected_ = false;
    HINTERNET internet_ = nullptr;
    std::string control_path_, signature_path_;
    IniText control_;
    // From [application].
    bool app_update_ = false;
    std::string app_name_, app_params_, app_comps_;
    bool silent_restart_ = false;
    bool component_downloaded_ = false;
    TFileList files_;
    UpdateOutcome outcome_;
    std::unique_ptr<RunThread> thread_;
};

}  // namespace update
