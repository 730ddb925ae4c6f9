// The installed programs the signature database knows: they are marked in the machine's list,
// and after their own uninstallers their signature analysis runs; its finds are certain, and the
// engine's own clean-up removes those the user keeps chosen, into the program's one backup, to
// which the removal of its leftovers then adds. The console and the window's batch both use it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_session.h"
#include "installed_programs.h"
#include "leftover.h"
#include "leftover_cleanup.h"
#include "uninstall_batch.h"

// Sets the catalogue key of every program the opened database knows.
void MarkKnownPrograms(EngineSession& database, InstalledPrograms& programs);

// Why a shared publisher's folder or key is left alone.
extern const char kSharedPublisherReason[];

// One find of a program's signature analysis, with what the safety rules said of it.
struct KnownFind {
    TraceKind kind = TraceKind::kRelatedDir;
    Finding finding;
    // Its publisher's folder or key, holding another product's part: its own uninstaller took
    // the program's part, so it is left alone.
    bool shared = false;

    bool Removable() const { return finding.ToBeRemoved() && !shared; }
    // Why it is left alone; empty when it is removable.
    std::string Refusal() const;
};

struct KnownProgramAnalysis {
    std::vector<KnownFind> finds;  // in the engine's order of kinds
    std::string error;             // the analysis failed: why
};

// Which of the removable finds the user chose.
using KnownFindChoice = std::function<bool(const KnownFind& find)>;

struct KnownProgramClean {
    LeftoverTally tally;
    std::string backup_folder;  // the program's backup, for its leftovers to add to; may be empty
    std::string error;          // the clean-up's worker failed: why
};

class KnownProgramCleanup {
public:
    explicit KnownProgramCleanup(EngineSession& database) : database_(database) {}

    // The signature analysis of the program (no finds when the database does not know it).
    KnownProgramAnalysis Analyze(const LeftoverTarget& target);
    // Cleans the chosen removable finds of the last Analyze, which must be of this program; each
    // line of the clean-up goes to log. Nothing happens when none is chosen.
    KnownProgramClean Clean(const KnownProgramAnalysis& analysis, const KnownFindChoice& chosen,
                            const CleanupLogLine& log);

private:
    EngineSession& database_;
};

// A batch's signature analyses, by program id.
using BatchSignatures = std::map<std::string, KnownProgramAnalysis>;
// The database, opened the first time it is needed.
using DatabaseOpener = std::function<EngineSession&()>;

// The signature analysis of every program of the batch whose leftovers are looked for
// (BatchProgram::ToScan) and that the database knows. A failed analysis raises
// std::runtime_error naming the program.
BatchSignatures AnalyzeKnownPrograms(const std::vector<BatchProgram>& batch, bool force,
                                     const DatabaseOpener& database);

// A leftover that a signature find of its program names already is listed once, as that find.
void DropSignatureFinds(std::vector<ProgramLeftovers>& found, const BatchSignatures& signatures);

// The signature clean-up of each program with chosen removable finds: analysed afresh (the engine
// cleans what its last analysis found), the run's restore point, then the clean-up into the
// program's backup, which goes into backups. A failed analysis or clean-up raises
// std::runtime_error naming the program.
LeftoverTally CleanKnownPrograms(const std::vector<BatchProgram>& batch, const BatchSignatures& signatures,
                                 const KnownFindChoice& chosen, const DatabaseOpener& database,
                                 RestorePointOnce& restore_point, const BatchLogLine& log, BatchBackups& backups);
