/*
 * Serves the console's listing of installed programs and its batch uninstall. RunConsoleUninstall
 * works in a fixed order: read and mark the installed programs, then prepare the batch from the
 * given ids. Next it runs each program's own uninstaller, or describes it on a dry run, and
 * gathers and reports leftovers and signature finds. Unless it is a dry run, it then cleans the
 * signature finds and removes leftovers at the chosen level, sharing one restore point.
 * UninstallReport writes every line either as tab-separated text or as one JSON object per line,
 * chosen once by the json flag.
 */
#include "console_installed.h"

#include <algorithm>
#include <stdexcept>

#include "backup_store.h"
#include "installed_programs.h"
#include "json_line.h"
#include "known_programs.h"
#include "safety_guard.h"
#include "trace_kinds.h"
#include "uninstall_batch.h"

namespace {

// Puts a tab between fields and none after the last; e.g. {"a", "", "b"} gives "a\t\tb".
std::string Tabbed(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
    return line;
}

// The text a user reads of a leftover: marked with the reason when the safety rules refuse it.
std::string ShownItem(const Leftover& leftover) {
    return leftover.refused ? SafetyGuard::Marked(SafetyVerdict::Refuse(leftover.refusal), leftover.item)
                            : leftover.item;
}

// kStalled, and any value outside the listed cases, fall out of the switch and give "stalled".
const char* OutcomeWord(OwnUninstallOutcome outcome) {
    switch (outcome) {
        case OwnUninstallOutcome::kDone: return "done";
        case OwnUninstallOutcome::kRestartNeeded: return "restart";
        case OwnUninstallOutcome::kAlreadyGone: return "gone";
        case OwnUninstallOutcome::kMissing: return "missing";
        case OwnUninstallOutcome::kNotStarted: return "not-started";
        case OwnUninstallOutcome::kFailed: return "failed";
        case OwnUninstallOutcome::kCancelled: return "cancelled";
        case OwnUninstallOutcome::kTimedOut: return "timed-out";
        case OwnUninstallOutcome::kStalled: break;
    }
    return "stalled";
}

class UninstallReport {
public:
    // Holds the print callback by reference, so the report must not outlive it.
    UninstallReport(const ConsolePrint& print, bool json) : print_(print), json_(json) {}

    // outcome: OutcomeWord, or "dry-run" for what a run would start.
    void Own(const InstalledProgram& program, const char* outcome, const OwnUninstallRun& run) {
        // JSON carries the exit code and command line; the text form shows only "own", the outcome
        // and the log line.
        if (json_)
            print_(JsonLine().Text("type", "own").Text("id", program.id).Text("outcome", outcome)
                       .Number("exit_code", run.exit_code).Text("command", run.command_line).Text("text", run.log_line)
                       .Done());
        else
            print_(Tabbed({"own", outcome, run.log_line}));
    }
    void Program(const InstalledProgram& program) {
        if (json_)
            print_(JsonLine().Text("type", "program").Text("id", program.id).Text("name", program.name).Done());
        else
            print_(Tabbed({"program", program.id, program.name}));
    }
    // The text form marks a refused item with its reason; JSON gives the reason and the refusal as
    // separate fields.
    void Item(const InstalledProgram& program, const Leftover& leftover) {
        if (json_)
            print_(JsonLine().Text("type", "leftover").Text("id", program.id).Text("kind", LeftoverKindName(leftover.kind))
                       .Text("level", ConfidenceWord(leftover.Level())).Text("text", leftover.item)
                       .Text("reason", leftover.Reason()).Flag("refused", leftover.refused)
                       .Text("refusal", leftover.refusal).Done());
        else
            print_(Tabbed({LeftoverKindName(leftover.kind), ConfidenceWord(leftover.Level()), ShownItem(leftover)}));
    }
    // A find of the signature analysis: certain; a refused one is marked with its reason.
    void Signature(const InstalledProgram& program, const KnownFind& find) {
        // Every signature find takes the level and reason of the signature evidence rule rather
        // than a level of its own.
        const EvidenceRule& rule = RuleOf(Evidence::kSignature);
        // An empty refusal means the find is not refused.
        const std::string refusal = find.Refusal();
        if (json_)
            print_(JsonLine().Text("type", "leftover").Text("id", program.id).Text("kind", TraceKindOf(find.kind).name)
                       .Text("level", ConfidenceWord(rule.level)).Text("text", find.finding.item)
                       .Text("reason", rule.reason).Flag("refused", !refusal.empty()).Text("refusal", refusal).Done());
        else
            print_(Tabbed({TraceKindOf(find.kind).name, ConfidenceWord(rule.level),
                           refusal.empty() ? find.finding.item
                                           : SafetyGuard::Marked(SafetyVerdict::Refuse(refusal), find.finding.item)}));
    }
    void Log(const std::string& id, const std::string& line) {
        if (json_)
            print_(JsonLine().Text("type", "log").Text("id", id).Text("text", line).Done());
        else
            print_(line);
    }

private:
    const ConsolePrint& print_;
    bool json_;
};

}  // namespace

void ListInstalledPrograms(const InstalledListOptions& options, const ConsolePrint& print) {
    InstalledPrograms programs = ReadInstalledPrograms();
    if (options.database) MarkKnownPrograms(*options.database, programs);
    for (const InstalledProgram& program : programs) {
        // Hidden programs are listed only when options.all is set.
        if (program.hidden && !options.all) continue;
        // Size, install date, product code and hidden appear only in the JSON form.
        if (options.json)
            print(JsonLine().Text("id", program.id).Text("name", program.name).Text("version", program.version)
                      .Text("publisher", program.publisher).Text("folder", program.folder)
                      .Text("family", FamilyName(program.family)).Text("key", program.catalogue_key)
                      .Number("size_kb", program.size_kb).Text("install_date", program.install_date)
                      .Text("product_code", program.product_code).Flag("hidden", program.hidden).Done());
        else
            print(Tabbed({program.id, program.name, program.version, program.publisher, program.folder,
                          FamilyName(program.family), program.catalogue_key}));
    }
}

int RunConsoleUninstall(const UninstallOptions& options, const ConsolePrint& print, std::string& error) {
    InstalledPrograms installed = ReadInstalledPrograms();
    if (options.database) MarkKnownPrograms(*options.database, installed);
    std::vector<BatchProgram> batch;
    // PrepareBatch fills error; the hint is appended, and the comma operator returns
    // kUninstallUsage.
    if (!PrepareBatch(options.ids, installed, &batch, &error))
        return error += " (qxcli installed --all lists them)", kUninstallUsage;
    UninstallReport report(print, options.json);

    // The own uninstallers one after another; a failure does not stop the rest, but the failed
    // program's leftovers are left alone unless the user forces them. A dry run says what it
    // would start.
    bool own_failed = false;
    // With skip_own the else branch runs even on a dry run, passing skip_own on to
    // RunOwnUninstallers.
    if (options.dry_run && !options.skip_own) {
        for (const BatchProgram& program : batch) {
            OwnUninstallRun would;
            // Nothing is started: only the command line that would run is built and reported.
            would.command_line = OwnUninstallCommand(program.target.program, options.quiet);
            would.log_line = "将运行卸载程序: " + would.command_line;
            report.Own(program.target.program, "dry-run", would);
        }
    } else {
        BatchOptions run;
        run.quiet = options.quiet;
        run.skip_own = options.skip_own;
        run.timeout_seconds = options.timeout_seconds;
        // The callback reports each program's outcome; a false overall result only sets
        // own_failed, and the later steps still run.
        own_failed = !RunOwnUninstallers(batch, run, nullptr, [&](const BatchProgram& program) {
            report.Own(program.target.program, OutcomeWord(program.own.outcome), program.own);
        });
    }

    // The leftovers of all programs in one walk, with the signature analysis of those the database
    // knows; its finds head each program's, certain.
    const DatabaseOpener database = [&]() -> EngineSession& { return *options.database; };
    BatchSignatures signatures;
    try {
        // Analysis runs only with a database; otherwise signatures stays empty and programs get
        // only their ordinary leftovers.
        if (options.database) signatures = AnalyzeKnownPrograms(batch, options.force, database);
    } catch (const std::runtime_error& failure) {
        // A failing analysis ends the command before anything is removed.
        return error = failure.what(), kUninstallFailed;
    }
    std::vector<ProgramLeftovers> found = FindBatchLeftovers(batch, options.force);
    DropSignatureFinds(found, signatures);
    for (const ProgramLeftovers& leftovers : found) {
        report.Program(leftovers.program);
        // A program's signature finds are printed right after its program line, before its other
        // leftovers.
        const auto analysis = signatures.find(leftovers.program.id);
        if (analysis != signatures.end())
            for (const KnownFind& find : analysis->second.finds) report.Signature(leftovers.program, find);
        for (const Leftover& leftover : leftovers.items) report.Item(leftovers.program, leftover);
    }

    // Then what is at or above the level: the signature clean-up of the known programs first, then
    // the leftovers, each program's in one backup.
    LeftoverTally total;
    // A dry run stops after the report; total stays zero, so only own_failed can change the return
    // code.
    if (!options.dry_run) {
        // Both clean-up steps share this restore point and the same backups.
        RestorePointOnce restore_point("Kestrune: 卸载程序残留");
        const BatchLogLine log = [&](const std::string& id, const std::string& line) { report.Log(id, line); };
        BatchBackups backups;
        try {
            // The filter accepts every signature find; the level option applies only to the
            // ordinary leftovers, through AtLevel.
            total += CleanKnownPrograms(batch, signatures, [](const KnownFind&) { return true; }, database,
                                        restore_point, log, backups);
        } catch (const std::runtime_error& failure) {
            // A failed signature clean-up returns before any ordinary leftover is removed.
            return error = failure.what(), kUninstallFailed;
        }
        total += RemoveBatchLeftovers(found, AtLevel(options.level), DefaultBackupRoot(), restore_point, log, backups);
    }
    // Codes by priority: a failed own uninstaller outranks items left, which outrank pending
    // restarts; one item not removed plus one scheduled gives kUninstallItemsLeft.
    if (own_failed) return kUninstallOwnFailed;
    if (total.not_removed != 0) return kUninstallItemsLeft;
    if (total.scheduled != 0) return kUninstallRestart;
    return kUninstallDone;
}
