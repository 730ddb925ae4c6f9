// qxcli installed and qxcli uninstall: every program the machine registers, and the removal of
// any of them: its own uninstaller first, then its leftovers, each with its confidence.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "leftover_names.h"

using ConsolePrint = std::function<void(const std::string&)>;

struct InstalledListOptions {
    bool all = false;   // hidden registrations too
    bool json = false;
    std::string work_folder;  // the unpacked database, for the catalogue keys; empty: none
    std::vector<std::pair<std::string, std::vector<std::string>>> catalogues;  // type, lines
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
};

enum UninstallExit {
    kUninstallDone = 0,
    kUninstallUsage = 2,
    kUninstallItemsLeft = 4,
    kUninstallRestart = 5,
    kUninstallOwnFailed = 6,
};

// error: what was wrong when the exit is kUninstallUsage.
int RunConsoleUninstall(const UninstallOptions& options, const ConsolePrint& print, std::string& error);
