// The programs of an uninstall that the signature database knows: they are marked in the
// machine's list, and after their own uninstallers their signature analysis runs and its finds
// (certain) are cleaned by the engine's own clean-up, before the leftover scan looks for the rest.
#pragma once

#include <string>
#include <vector>

#include "console_session.h"
#include "installed_programs.h"
#include "leftover.h"

// Sets the catalogue key of every program the opened database knows.
void MarkKnownPrograms(ConsoleSession& database, InstalledPrograms& programs);

struct KnownProgramAnalysis {
    std::vector<Trace> traces;
    StringList shared;  // traces left alone: its publisher's folders and keys another product shares
    std::string error;  // the analysis failed: why
};

// Why a shared publisher's folder or key is left alone.
extern const char kSharedPublisherReason[];

class KnownProgramCleanup {
public:
    explicit KnownProgramCleanup(ConsoleSession& database) : database_(database) {}

    // The signature analysis of the program (no traces when the database does not know it).
    KnownProgramAnalysis Analyze(const LeftoverTarget& target);
    // Cleans what analysis (the last one) found but what the safety rules refused and its shared
    // items; the lines of the clean-up come back. False with error when its worker failed.
    bool Clean(const KnownProgramAnalysis& analysis, StringList& lines, TQX::CleanupTally& tally, std::string& error);

private:
    ConsoleSession& database_;
};
