// qxcli installed and qxcli uninstall: every program the machine registers, and the removal of
// any of them: its own uninstaller first, then its leftovers, each with its confidence.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "leftover_names.h"

class EngineSession;

using ConsolePrint = std::function<void(const std::string&)>;

struct InstalledListOptions {
    bool all = false;   // hidden registrations too
    bool json = false;
    EngineSession* database = nullptr;  // opened, for the catalogue keys; null: none
};

void ListInstalledPrograms(const InstalledListOptions& options, const ConsolePrint& print);

struct UninstallOptions {
    std::vector<std::string> ids;
    bool quiet = false;
    bool skip_own = false;
    bool force = false;
    bool dry_run = false;
    bool json = false;
    Confidence level = Confidence::kHigh;
    unsigned long timeout_seconds = 3600;
    // Opened: the programs it knows get their signature analysis and clean-up too. Null: none.
    EngineSession* database = nullptr;
};

enum UninstallExit {
    kUninstallDone = 0,
    kUninstallUsage = 2,
    kUninstallFailed = 3,  // the signature analysis or clean-up of a known program failed
    kUninstallItemsLeft = 4,
    kUninstallRestart = 5,
    kUninstallOwnFailed = 6,
};

// error: what was wrong when the exit is kUninstallUsage.
int RunConsoleUninstall(const UninstallOptions& options, const ConsolePrint& print, std::string& error);
