/*
 * Plain functions that fill the engine's and workers' callback slots. Each packs its kind, a
 * number and a copy of its text into a CallbackDelivery and sends it to the main form as
 * WM_KESTRUNE_CALLBACK, with the delivery's address as lparam. CarryOut, on the window's thread,
 * routes a delivery by kind to the analysis, install-path, software, clean or batch page. The
 * question callback reads its answer back from the delivery. The Connect functions choose which
 * functions each worker type gets. The clean-up, restore and batch clean-up share the clean page's
 * step and error handlers.
 */
#include "callbacks.h"

#include "main_window.h"

namespace {

// A null text becomes empty. The delivery lives on the caller's stack, and passing its address
// works only because SendMessage returns after the window is done with it. answer stays 0 unless
// the handler sets it.
int HandOver(CallbackKind kind, int number, const char* text) {
    CallbackDelivery delivery{kind, number, text ? text : ""};
    // SendMessage runs the action on the window's thread and returns when it is done; from the
    // window's own thread it is a direct call.
    SendMessageA(MainForm()->Handle(), WM_KESTRUNE_CALLBACK, 0, reinterpret_cast<LPARAM>(&delivery));
    return delivery.answer;
}

void TraceFound(TraceKind kind, const char* text) { HandOver(CallbackKind::kTraceFound, static_cast<int>(kind), text); }

// The window's action has no say in the value returned to the engine, which is always 0.
int SoftwareItem(const char* text) {
    HandOver(CallbackKind::kSoftwareItem, 0, text);
    return 0;
}
int InstalledPath(const char* text) {
    HandOver(CallbackKind::kInstalledPath, 0, text);
    return 0;
}
int CleanInfo(const char* text) {
    HandOver(CallbackKind::kCleanInfo, 0, text);
    return 0;
}
// Step -1 carries a message rather than a position, as the pages' step handlers read it.
void AnalyzeStep(int step, const char* text) { HandOver(CallbackKind::kAnalyzeStep, step, text); }
void AnalyzeRunState(int state) { HandOver(CallbackKind::kAnalyzeRunState, state, nullptr); }
void AnalyzeError(const char* message) { HandOver(CallbackKind::kAnalyzeError, 0, message); }
// Shared by the clean-up, the restore and the batch clean-up, so all three report steps on the
// clean page.
void CleanStep(int step, const char* text) { HandOver(CallbackKind::kCleanStep, step, text); }
void CleanRunState(int state) { HandOver(CallbackKind::kCleanRunState, state, nullptr); }
void CleanError(const char* message) { HandOver(CallbackKind::kCleanError, 0, message); }
void RestoreRunState(int state) { HandOver(CallbackKind::kRestoreRunState, state, nullptr); }
void BatchProgramStarted(int program) { HandOver(CallbackKind::kBatchProgramStarted, program, nullptr); }
void BatchProgramEnded(int program) { HandOver(CallbackKind::kBatchProgramEnded, program, nullptr); }
void BatchStep(int step, const char* text) { HandOver(CallbackKind::kBatchStep, step, text); }
void BatchRunState(int state) { HandOver(CallbackKind::kBatchRunState, state, nullptr); }
void BatchError(const char* message) { HandOver(CallbackKind::kBatchError, 0, message); }
// Only an answer of 1 counts as yes, so a delivery no handler answered reads as no.
bool BatchForceQuestion(const char* question) { return HandOver(CallbackKind::kBatchForceQuestion, 0, question) == 1; }
void BatchLog(int program, const char* line) { HandOver(CallbackKind::kBatchLog, program, line); }
void BatchCleanRunState(int state) { HandOver(CallbackKind::kBatchCleanRunState, state, nullptr); }

}  // namespace

// Traces reach TraceFound with their kind passed as the delivery's number.
void ConnectEngineSlots(TQX& engine) {
    engine.OnSoftwareItem = SoftwareItem;
    engine.OnInstalledPath = InstalledPath;
    ConnectTraceSlots<TraceFound>(engine);
    engine.OnCleanInfo = CleanInfo;
}

void ConnectAnalysisWorker(TQX_Thread_Analyzed& worker) {
    worker.OnStep = AnalyzeStep;
    worker.OnRunState = AnalyzeRunState;
    worker.OnRunError = AnalyzeError;
}

void ConnectCleanupWorker(TQX_Thread_Uninstall& worker) {
    worker.OnStep = CleanStep;
    worker.OnRunState = CleanRunState;
    worker.OnRunError = CleanError;
}

// Differs from the clean-up only in its run-state callback, so the clean page can tell an undo's
// end from a clean-up's.
void ConnectRestoreWorker(TQX_Thread_Restore& worker) {
    worker.OnStep = CleanStep;
    worker.OnRunState = RestoreRunState;
    worker.OnRunError = CleanError;
}

void ConnectBatchWorker(BatchUninstallWorker& worker) {
    worker.OnStep = BatchStep;
    worker.OnRunState = BatchRunState;
    worker.OnRunError = BatchError;
    worker.OnProgramStarted = BatchProgramStarted;
    worker.OnProgramEnded = BatchProgramEnded;
    // The worker blocks on this question until the user answers on the window's thread.
    worker.AskForce = BatchForceQuestion;
}

void ConnectBatchCleanupWorker(BatchCleanupWorker& worker) {
    worker.OnStep = CleanStep;
    worker.OnRunState = BatchCleanRunState;
    worker.OnRunError = CleanError;
    worker.OnLog = BatchLog;
}

// Each kind has one case, calling one page method. kBatchForceQuestion is the only case that sets
// the answer.
void CarryOut(TForm_Tarnwick_CN& form, CallbackDelivery& delivery) {
    switch (delivery.kind) {
        case CallbackKind::kSoftwareItem:
            form.software.OnSoftwareItem(delivery.text);
            break;
        case CallbackKind::kInstalledPath:
            form.install_path.OnInstalledPath(delivery.text);
            break;
        case CallbackKind::kTraceFound:
            // Casts the number back to the TraceKind that TraceFound sent as an int.
            form.analysis.OnTraceFound(static_cast<TraceKind>(delivery.number), delivery.text);
            break;
        case CallbackKind::kCleanInfo:
            form.clean.OnCleanInfo(delivery.text);
            break;
        case CallbackKind::kAnalyzeStep:
            form.analysis.OnAnalyzeStep(delivery.number, delivery.text);
            break;
        case CallbackKind::kAnalyzeRunState:
            form.analysis.OnAnalyzeRunState(delivery.number);
            break;
        case CallbackKind::kAnalyzeError:
            form.analysis.OnAnalyzeError(delivery.text);
            break;
        case CallbackKind::kCleanStep:
            form.clean.OnCleanStep(delivery.number, delivery.text);
            break;
        case CallbackKind::kCleanRunState:
            form.clean.OnCleanRunState(delivery.number);
            break;
        case CallbackKind::kCleanError:
            form.clean.OnCleanError(delivery.text);
            break;
        case CallbackKind::kRestoreRunState:
            form.clean.OnRestoreRunState(delivery.number);
            break;
        case CallbackKind::kBatchProgramStarted:
            form.batch.OnProgramStarted(delivery.number);
            break;
        case CallbackKind::kBatchProgramEnded:
            form.batch.OnProgramEnded(delivery.number);
            break;
        case CallbackKind::kBatchStep:
            form.batch.OnBatchStep(delivery.number, delivery.text);
            break;
        case CallbackKind::kBatchRunState:
            form.batch.OnBatchRunState(delivery.number);
            break;
        case CallbackKind::kBatchError:
            form.batch.OnBatchError(delivery.text);
            break;
        case CallbackKind::kBatchForceQuestion:
            delivery.answer = form.batch.AskForce(delivery.text) ? 1 : 0;
            break;
        case CallbackKind::kBatchLog:
            // The batch log lines go to the clean page. number is the program's index, or -1 for
            // the batch's own lines.
            form.clean.OnBatchLog(delivery.number, delivery.text);
            break;
        case CallbackKind::kBatchCleanRunState:
            form.clean.OnBatchCleanRunState(delivery.number);
            break;
    }
}
