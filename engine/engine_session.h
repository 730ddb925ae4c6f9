// A run of the engine driven from one thread, as qxcli drives it and as the window's batch worker
// drives the signature analysis of the installed programs the database knows: an engine of its
// own with its own working folder (so a running window's is never disturbed), the workers run to
// their end while this thread serves their hand-over, and the engine's reports collected in the
// order they come. One session at a time in a process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cleanup_selection.h"
#include "main_thread_invoker.h"
#include "process_temp_folder.h"
#include "tqx.h"
#include "trace_kinds.h"
#include "worker_launcher.h"

struct Trace {
    TraceKind kind;
    std::string text;
};

class EngineSession {
public:
    // package_path empty: REZ.hdb3 beside the exe. The working folder is %TEMP%\<folder_name>-<process id>.
    explicit EngineSession(const std::string& package_path, const std::string& folder_name = "qxcli");
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // Unpacks the package; false when there is none. Database errors are raised.
    bool Open();
    const std::string& PackagePath() const { return engine_.PackageFile; }

    // The catalogue lines of a type that pass the filters.
    StringList ListSoftware(const std::string& type, const std::string& sub_type, const std::string& os);
    // The row of the unfiltered catalogue named by "N" or "key=KEY"; -1 when there is none.
    int FindProgram(const std::string& type, const std::string& program);
    StringList ListInstallPaths(const std::string& type, int row);

    // Runs the analysis worker to its end. False, with error set, when a step failed.
    bool Analyze(const std::string& type, int row, std::vector<Trace>& traces, std::string& error);
    // Hands the selection to the clean-up and runs its worker to the end; the clean-up lines
    // come back in order.
    bool Clean(const CleanupSelection& selection, StringList& lines, std::string& error);

    TQX& Engine() { return engine_; }

private:
    bool RunWorker(std::unique_ptr<TQXWorkerThread> worker, std::string& error);

    ProcessTempFolder temp_folder_;  // destroyed after the engine, which works in it
    TQX engine_;
    MainThreadInvoker invoker_;
    WorkerLauncher launcher_{engine_};
};
