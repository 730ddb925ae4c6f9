#include "console_known_program.h"

#include <algorithm>

#include "catalogue_keys.h"
#include "cleanup_selection.h"
#include "leftover_scan.h"
#include "trace_kinds.h"

namespace {

const char* const kCatalogueTypes[] = {"MW", "SW", "NM"};

// What the clean-up takes: the findings neither the safety rules refused nor another product
// shares. Those are shown in the report and left alone, as the leftover scan's refused ones.
void KeepRemovable(FindingList& findings, const StringList& shared) {
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const Finding& finding) {
                                      return finding.state == FindingState::kRefused ||
                                             std::find(shared.begin(), shared.end(), finding.item) != shared.end();
                                  }),
                   findings.end());
}

}  // namespace

const char kSharedPublisherReason[] = "发行者的其他产品也在使用";

void MarkKnownPrograms(ConsoleSession& database, InstalledPrograms& programs) {
    for (const char* type : kCatalogueTypes)
        AddCatalogueKeys(programs, database.Engine().WorkDir, type, database.ListSoftware(type, "All", "All"));
}

KnownProgramAnalysis KnownProgramCleanup::Analyze(const LeftoverTarget& target) {
    const InstalledProgram& program = target.program;
    KnownProgramAnalysis analysis;
    if (program.catalogue_key.empty()) return analysis;
    for (const char* type : kCatalogueTypes) {
        const int row = database_.FindProgram(type, "key=" + program.catalogue_key);
        if (row < 0) continue;
        // The registration is gone by now: the install folders come from the leftover scan,
        // which takes the registered ones.
        database_.Analyze(type, row, analysis.traces, analysis.error);
        break;
    }
    // The program's own uninstaller took its part of a publisher's folder or key; what is left
    // there is another product's.
    for (const Trace& trace : analysis.traces)
        if ((trace.kind == TraceKind::kRelatedDir || trace.kind == TraceKind::kRegistry) &&
            IsSharedPublisherContainer(target, trace.text))
            analysis.shared.push_back(trace.text);
    return analysis;
}

bool KnownProgramCleanup::Clean(const KnownProgramAnalysis& analysis, StringList& lines, TQX::CleanupTally& tally,
                                std::string& error) {
    CleanupSelection selection = SelectEverything(database_.Engine());
    for (const TraceKindInfo& kind : kTraceKinds) KeepRemovable(selection.*kind.selection, analysis.shared);
    const bool ok = database_.Clean(selection, lines, error);
    tally = database_.Engine().Tally;
    return ok;
}
