/*
 * Ties installed programs to the signature database and runs its analysis and cleanup for them.
 * MarkKnownPrograms gives programs their catalogue keys. KnownProgramCleanup::Analyze turns the
 * engine's findings for a keyed program into KnownFinds and marks those lying in a publisher's
 * shared folder or key. Clean hands only the chosen, removable finds back to the engine. The batch
 * functions analyze programs to scan and drop from the leftover scan what a signature already
 * names. They then re-analyze and clean each program with a chosen find, collecting tallies and
 * backup folders, and throw runtime_error on any engine error.
 */
#include "known_programs.h"

#include <algorithm>
#include <stdexcept>

#include "catalogue_keys.h"
#include "cleanup_selection.h"
#include "leftover_scan.h"
#include "text_rules.h"
#include "user_sids.h"
#include "trace_kinds.h"

namespace {

// Types are searched in this order, and Analyze uses the first that holds the key.
const char* const kCatalogueTypes[] = {"MW", "SW", "NM"};

// A program is worth cleaning only when at least one of its removable finds is chosen.
bool AnyChosen(const KnownProgramAnalysis& analysis, const KnownFindChoice& chosen) {
    return std::any_of(analysis.finds.begin(), analysis.finds.end(),
                       [&](const KnownFind& find) { return find.Removable() && chosen(find); });
}

[[noreturn]] void Fail(const InstalledProgram& program, const char* what, const std::string& error) {
    throw std::runtime_error(program.name + " 的特征库" + what + "失败: " + error);
}

// A fresh engine finding counts as chosen when the analysis holds a removable, chosen find of the
// same kind and item. This is how a new selection is matched to what the user saw.
bool IsChosen(const KnownProgramAnalysis& analysis, const KnownFindChoice& chosen, TraceKind kind,
              const Finding& finding) {
    return std::any_of(analysis.finds.begin(), analysis.finds.end(), [&](const KnownFind& find) {
        return find.kind == kind && find.finding.item == finding.item && find.Removable() && chosen(find);
    });
}

}  // namespace

const char kSharedPublisherReason[] = "发行者的其他产品也在使用";

std::string KnownFind::Refusal() const {
    // A shared find is refused for the publisher reason first; an empty text means no refusal.
    if (shared) return kSharedPublisherReason;
    return finding.ToBeRemoved() ? std::string() : finding.reason;
}

void MarkKnownPrograms(EngineSession& database, InstalledPrograms& programs) {
    // Each type's unfiltered list is offered in turn, and AddCatalogueKeys skips programs already
    // keyed, so an earlier type's key is kept.
    for (const char* type : kCatalogueTypes)
        AddCatalogueKeys(programs, database.Engine().WorkDir, type, database.ListSoftware(type, "All", "All"));
}

KnownProgramAnalysis KnownProgramCleanup::Analyze(const LeftoverTarget& target) {
    KnownProgramAnalysis analysis;
    // A program without a key gets an empty analysis with no error.
    if (target.program.catalogue_key.empty()) return analysis;
    for (const char* type : kCatalogueTypes) {
        const int row = database_.FindProgram(type, "key=" + target.program.catalogue_key);
        if (row < 0) continue;
        // The registration is gone by now: the install folders come from the leftover scan,
        // which takes the registered ones.
        std::vector<Trace> traces;
        // On an engine failure the analysis returns with error set and no finds.
        if (!database_.Analyze(type, row, traces, analysis.error)) return analysis;
        const CleanupSelection found = SelectEverything(database_.Engine());
        for (const TraceKindInfo& kind : kTraceKinds)
            for (const Finding& finding : found.*kind.selection) {
                KnownFind find{kind.kind, finding};
                // The program's own uninstaller took its part of a publisher's folder or key;
                // what is left there is another product's.
                find.shared = (kind.kind == TraceKind::kRelatedDir || kind.kind == TraceKind::kRegistry) &&
                              IsSharedPublisherContainer(target, finding.item);
                analysis.finds.push_back(find);
            }
        // Only the first type holding the key is analyzed.
        break;
    }
    return analysis;
}

KnownProgramClean KnownProgramCleanup::Clean(const KnownProgramAnalysis& analysis, const KnownFindChoice& chosen,
                                             const CleanupLogLine& log) {
    KnownProgramClean result;
    // Starts from the engine's full selection and keeps only what was chosen. It relies on the
    // engine still holding the findings of the analysis just run.
    CleanupSelection selection = SelectEverything(database_.Engine());
    bool any = false;
    for (const TraceKindInfo& kind : kTraceKinds) {
        FindingList& findings = selection.*kind.selection;
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [&](const Finding& finding) {
                                          return !IsChosen(analysis, chosen, kind.kind, finding);
                                      }),
                       findings.end());
        any = any || !findings.empty();
    }
    // With nothing chosen the engine is not called, and the result stays empty with no error.
    if (!any) return result;
    StringList lines;
    const bool ok = database_.Clean(selection, lines, result.error);
    // The engine's log lines are passed on even when the clean fails.
    for (const std::string& line : lines) log(line);
    if (!ok) return result;
    // Tallies and the backup folder are read from the engine only after a successful clean.
    const TQX::CleanupTally& tally = database_.Engine().Tally;
    result.tally.removed = tally.removed;
    result.tally.not_removed = tally.not_removed;
    result.tally.scheduled = tally.scheduled;
    result.backup_folder = database_.Engine().LastBackupFolder();
    return result;
}

BatchSignatures AnalyzeKnownPrograms(const std::vector<BatchProgram>& batch, bool force,
                                     const DatabaseOpener& database) {
    BatchSignatures signatures;
    for (const BatchProgram& entry : batch) {
        const InstalledProgram& program = entry.target.program;
        // Skips programs without a key and those the entry says need no scan unless force is set.
        if (program.catalogue_key.empty() || !entry.ToScan(force)) continue;
        // Each program gets its own session from the opener.
        KnownProgramAnalysis analysis = KnownProgramCleanup(database()).Analyze(entry.target);
        if (!analysis.error.empty()) Fail(program, "分析", analysis.error);
        signatures[program.id] = std::move(analysis);
    }
    return signatures;
}

void DropSignatureFinds(std::vector<ProgramLeftovers>& found, const BatchSignatures& signatures) {
    // The signature names the current user's keys HKCU|..., the scan every user's HKU|SID\...
    const std::string current_user = "HKU|" + CurrentUserSid() + "\\";
    const auto comparable = [&](const std::string& item) {
        const bool user_key = item.compare(0, 5, "HKCU|") == 0;
        return UpperCased(user_key ? current_user + item.substr(5) : item);
    };
    for (ProgramLeftovers& leftovers : found) {
        const auto analysis = signatures.find(leftovers.program.id);
        if (analysis == signatures.end()) continue;
        std::vector<std::string> named;
        for (const KnownFind& find : analysis->second.finds) named.push_back(comparable(find.finding.item));
        std::vector<Leftover>& items = leftovers.items;
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [&](const Leftover& leftover) {
                                       // A scan item equal to any named find is removed, so no
                                       // trace is listed twice.
                                       return std::find(named.begin(), named.end(), comparable(leftover.item)) !=
                                              named.end();
                                   }),
                    items.end());
    }
}

LeftoverTally CleanKnownPrograms(const std::vector<BatchProgram>& batch, const BatchSignatures& signatures,
                                 const KnownFindChoice& chosen, const DatabaseOpener& database,
                                 RestorePointOnce& restore_point, const BatchLogLine& log, BatchBackups& backups) {
    LeftoverTally total;
    for (const BatchProgram& entry : batch) {
        const InstalledProgram& program = entry.target.program;
        const auto shown = signatures.find(program.id);
        // Programs with no shown analysis or no chosen find are skipped, and no restore point is
        // made for them.
        if (shown == signatures.end() || !AnyChosen(shown->second, chosen)) continue;
        KnownProgramCleanup known(database());
        // Analyzed again so that the engine holds current findings for Clean; choices still match
        // by kind and item.
        const KnownProgramAnalysis now = known.Analyze(entry.target);
        if (!now.error.empty()) Fail(program, "分析", now.error);
        // Runs before each program's clean, and its log lines carry no program id.
        restore_point.BeforeDeleting([&](const std::string& line) { log("", line); });
        const KnownProgramClean clean =
            known.Clean(now, chosen, [&](const std::string& line) { log(program.id, line); });
        if (!clean.error.empty()) Fail(program, "清理", clean.error);
        // Only a clean that left a backup folder records one.
        if (!clean.backup_folder.empty()) backups[program.id] = clean.backup_folder;
        total += clean.tally;
    }
    return total;
}
