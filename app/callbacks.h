// The window's callback functions: plain functions that the engine and the workers call. Each
// copies its text and hands it to the window's thread with SendMessage, so the caller waits
// until the window has acted and the window's actions keep the order of the calls.
#pragma once

#include <string>

#include "batch_workers.h"
#include "trace_kinds.h"
#include "worker_threads.h"

enum class CallbackKind {
    kSoftwareItem,
    kInstalledPath,
    kTraceFound,  // number: the TraceKind
    kCleanInfo,
    kAnalyzeStep,
    kAnalyzeRunState,
    kAnalyzeError,
    kCleanStep,
    kCleanRunState,
    kCleanError,
    kRestoreRunState,
    // A batch of installed programs: number is the program's index (the log's, -1 for the
    // batch's own lines), or the step or state.
    kBatchProgramStarted,
    kBatchProgramEnded,
    kBatchStep,
    kBatchRunState,
    kBatchError,
    kBatchForceQuestion,  // answer: 1 for yes
    kBatchLog,
    kBatchCleanRunState,
};

struct CallbackDelivery {
    CallbackKind kind;
    int number;
    std::string text;
    int answer = 0;  // the window's answer to a question
};

class TForm_Tarnwick_CN;

void ConnectEngineSlots(TQX& engine);
void ConnectAnalysisWorker(TQX_Thread_Analyzed& worker);
void ConnectCleanupWorker(TQX_Thread_Uninstall& worker);
// The undoing of a clean-up reports on the clean page, through the clean-up's step and error callbacks.
void ConnectRestoreWorker(TQX_Thread_Restore& worker);
// A batch's uninstallers and scan report on the batch page; the removal of its leftovers on the
// clean page, as a clean-up does.
void ConnectBatchWorker(BatchUninstallWorker& worker);
void ConnectBatchCleanupWorker(BatchCleanupWorker& worker);

// On the window's thread: carries out one delivery, setting its answer.
void CarryOut(TForm_Tarnwick_CN& form, CallbackDelivery& delivery);
