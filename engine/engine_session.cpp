/*
 * Runs the engine from one caller thread. The constructor wires the engine's plain-function slots
 * to helpers that append to whatever list or trace vector a file-level global points at, and each
 * call sets that pointer for its duration and clears it after. Analyze and Clean launch a worker
 * and block this thread in WaitForRunEnd until the run ends, the worker's error callback deciding
 * the result.
 */
#include "engine_session.h"

#include <windows.h>

#include <memory>

#include "category_files.h"
#include "machine_views.h"

namespace {

// The engine reports through plain functions: they write into the session that runs.
std::vector<Trace>* g_traces = nullptr;
StringList* g_lines = nullptr;
std::string g_run_error;

// Every line-emitting slot shares this function, so the list the current call set receives them in
// the order reported.
int AddLine(const char* text) {
    g_lines->push_back(text);
    return 0;
}

void AddTrace(TraceKind kind, const char* text) {
    // Traces reported outside Analyze are dropped.
    if (g_traces) g_traces->push_back({kind, text});
}

void OnRunError(const char* message) { g_run_error = message; }

std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Keeps the trailing backslash: "C:\Tools\qxcli.exe" gives "C:\Tools\"; a path with no
    // backslash gives "".
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

}  // namespace

EngineSession::EngineSession(const std::string& package_path, const std::string& folder_name)
    : temp_folder_(folder_name), engine_(ExeFolder(), temp_folder_.Path()) {
    // Initialize empties every slot, so the slots are set only after it.
    engine_.Initialize();
    if (!package_path.empty()) engine_.PackageFile = package_path;
    engine_.OnSoftwareItem = AddLine;
    engine_.OnInstalledPath = AddLine;
    ConnectTraceSlots<AddTrace>(engine_);
    engine_.OnCleanInfo = AddLine;
}

EngineSession::~EngineSession() { engine_.Finalize(); }

bool EngineSession::Open() {
    return engine_.UnpackDatabase();
}

StringList EngineSession::ListSoftware(const std::string& type, const std::string& sub_type, const std::string& os) {
    StringList lines;
    g_lines = &lines;
    // Emptied first so the engine refills the cache under these filters instead of reusing lines
    // filtered otherwise.
    engine_.ClearSoftwareList(type);
    engine_.ListSoftware(type, sub_type, os);
    g_lines = nullptr;
    return lines;
}

int EngineSession::FindProgram(const std::string& type, const std::string& program) {
    const StringList catalogue = ListSoftware(type, kFilterAll, kFilterAll);
    // Example: "key=ABC" gives the first row whose field 0 is "ABC", or -1.
    if (program.compare(0, 4, "key=") == 0) {
        const std::string key = program.substr(4);
        for (std::size_t row = 0; row < catalogue.size(); ++row) {
            StringList fields;
            if (SplitByBar(catalogue[row], fields) && fields[0] == key) return static_cast<int>(row);
        }
        return -1;
    }
    // Nine digits at most keeps std::stoi inside int: 999999999 is below 2147483647.
    if (program.empty() || program.size() > 9 || program.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const int row = std::stoi(program);
    // With 10 rows, "9" gives 9 and "10" gives -1.
    return row < static_cast<int>(catalogue.size()) ? row : -1;
}

StringList EngineSession::ListInstallPaths(const std::string& type, int row) {
    StringList paths;
    g_lines = &paths;
    engine_.ListInstallPaths(row, type, MachineView());
    g_lines = nullptr;
    return paths;
}

bool EngineSession::RunWorker(std::unique_ptr<TQXWorkerThread> worker, std::string& error) {
    g_run_error.clear();
    worker->OnRunError = OnRunError;
    if (launcher_.Launch(std::move(worker)) != LaunchResult::kStarted) {
        error = "the worker thread could not be started";
        return false;
    }
    // The analysis hands the reading of shortcuts to this thread, which serves it meanwhile.
    launcher_.WaitForRunEnd();
    // The last message the worker reported, empty when none, decides the result.
    error = g_run_error;
    return error.empty();
}

bool EngineSession::Analyze(const std::string& type, int row, std::vector<Trace>& traces, std::string& error) {
    engine_.SoftwareType = type;
    engine_.SelectedIndex = row;
    g_traces = &traces;
    auto worker = std::make_unique<TQX_Thread_Analyzed>(engine_, type, MachineView());
    // The worker hands work to this thread's invoker, which this thread serves while it waits.
    worker->Invoker = &invoker_;
    const bool ok = RunWorker(std::move(worker), error);
    g_traces = nullptr;
    return ok;
}

bool EngineSession::Clean(const CleanupSelection& selection, StringList& lines, std::string& error) {
    // The work lists are refilled before the worker starts, so it reads only this selection.
    FillCleanupLists(engine_, selection);
    g_lines = &lines;
    const bool ok = RunWorker(std::make_unique<TQX_Thread_Uninstall>(engine_, MachineView()), error);
    g_lines = nullptr;
    return ok;
}
