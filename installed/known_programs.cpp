#include "known_programs.h"

#include <algorithm>

#include "catalogue_keys.h"
#include "cleanup_selection.h"
#include "leftover_scan.h"
#include "trace_kinds.h"

namespace {

const char* const kCatalogueTypes[] = {"MW", "SW", "NM"};

bool IsChosen(const KnownProgramAnalysis& analysis, const KnownFindChoice& chosen, TraceKind kind,
              const Finding& finding) {
    return std::any_of(analysis.finds.begin(), analysis.finds.end(), [&](const KnownFind& find) {
        return find.kind == kind && find.finding.item == finding.item && find.Removable() && chosen(find);
    });
}

}  // namespace

const char kSharedPublisherReason[] = "发行者的其他产品也在使用";

std::string KnownFind::Refusal() const {
    if (shared) return kSharedPublisherReason;
    return finding.ToBeRemoved() ? std::string() : finding.reason;
}

void MarkKnownPrograms(EngineSession& database, InstalledPrograms& programs) {
    for (const char* type : kCatalogueTypes)
        AddCatalogueKeys(programs, database.Engine().WorkDir, type, database.ListSoftware(type, "All", "All"));
}

KnownProgramAnalysis KnownProgramCleanup::Analyze(const LeftoverTarget& target) {
    KnownProgramAnalysis analysis;
    if (target.program.catalogue_key.empty()) return analysis;
    for (const char* type : kCatalogueTypes) {
        const int row = database_.FindProgram(type, "key=" + target.program.catalogue_key);
        if (row < 0) continue;
        // The registration is gone by now: the install folders come from the leftover scan,
        // which takes the registered ones.
        std::vector<Trace> traces;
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
        break;
    }
    return analysis;
}

KnownProgramClean KnownProgramCleanup::Clean(const KnownProgramAnalysis& analysis, const KnownFindChoice& chosen,
                                             const CleanupLogLine& log) {
    KnownProgramClean result;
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
    if (!any) return result;
    StringList lines;
    const bool ok = database_.Clean(selection, lines, result.error);
    for (const std::string& line : lines) log(line);
    if (!ok) return result;
    const TQX::CleanupTally& tally = database_.Engine().Tally;
    result.tally.removed = tally.removed;
    result.tally.not_removed = tally.not_removed;
    result.tally.scheduled = tally.scheduled;
    result.backup_folder = database_.Engine().LastBackupFolder();
    return result;
}
