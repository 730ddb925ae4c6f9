// What a front end hands to the clean-up: the report rows the user kept, by kind, and the
// install folders of the install-path page.
#pragma once

#include "finding.h"

class TQX;

// Each row is the analysis's finding, with its verdict; a folder the user added on the
// install-path page is a plain found one.
struct CleanupSelection {
    FindingList related_dirs;      // ticked "相关目录" rows
    FindingList registry_items;    // ticked "相关注册表" rows
    FindingList component_items;   // ticked "组件注册表" rows, as the analysis reported them
    FindingList core_files;        // ticked "核心文件" rows
    FindingList processes;         // ticked "进程信息" rows
    FindingList driver_files;      // ticked "驱动文件" rows
    FindingList services;          // ticked "系统服务" rows
    FindingList shortcuts;         // every "快捷方式" row
    FindingList install_paths;     // every row of the install-path page
};

// Every finding of the engine's last analysis and every install folder it proposed, as the
// window hands them over when the user unticks nothing.
CleanupSelection SelectEverything(const TQX& engine);

// The one way a front end sets the engine's work lists, before a clean-up: refills them
// from the selection. A folder named twice (in any spelling: letter case, a trailing separator,
// a short name) is listed once, and component items lose the matched server file so that they
// name their key; component rows of another shape are left out.
void FillCleanupLists(TQX& engine, const CleanupSelection& selection);
