// Removing a program's leftovers: those at or above the level asked for that the safety rules
// allow, each backed up in the program's own backup folder before it goes, through the same
// removal steps as a signature clean-up.
#pragma once

#include <functional>
#include <string>

#include "leftover.h"

struct LeftoverTally {
    int removed = 0;
    int not_removed = 0;
    int scheduled = 0;  // go at the next restart

    LeftoverTally& operator+=(const LeftoverTally& more) {
        removed += more.removed;
        not_removed += more.not_removed;
        scheduled += more.scheduled;
        return *this;
    }
};

using CleanupLogLine = std::function<void(const std::string& line)>;

// Whether the clean-up takes the leftover when the user asked for level.
bool IsSelected(const Leftover& leftover, Confidence level);

// Which leftovers the user chose; refused ones are never removed, whatever it says.
using LeftoverChoice = std::function<bool(const Leftover& leftover)>;
// Those at or above level (IsSelected).
LeftoverChoice AtLevel(Confidence level);

// Removes the chosen ones, services and tasks first, then shortcuts, registry values and keys,
// files, and folders deepest first; every item ends with one log line. backup_folder, when given,
// names a backup of the program to add to (its signature clean-up's; empty for a new one under
// backup_root) and gets the backup's folder.
LeftoverTally RemoveLeftovers(const ProgramLeftovers& leftovers, const LeftoverChoice& chosen,
                              const std::string& backup_root, const CleanupLogLine& log,
                              std::string* backup_folder = nullptr);
