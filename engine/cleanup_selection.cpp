/*
 * Turns a front end's selection into the engine's work lists: folders are merged without
 * duplicates, component rows are cut down to their key, and the other kinds are copied as they
 * stand. SelectEverything builds the selection that takes every finding of the last analysis.
 */
#include "cleanup_selection.h"

#include <algorithm>

#include "path_identity.h"
#include "tqx.h"
#include "trace_kinds.h"

namespace {

// An install folder joins the folders to delete unless one of them names the same folder, in any
// spelling ("C:\A\" and "c:\a", a short name): one folder is backed up and deleted once.
void AddFolderOnce(FindingList& folders, const Finding& folder) {
    const std::string canonical = CanonicalPath(folder.item);
    const bool listed = std::any_of(folders.begin(), folders.end(), [&](const Finding& listed_folder) {
        return CanonicalPath(listed_folder.item) == canonical;
    });
    if (!listed) folders.push_back(folder);
}

}  // namespace

void FillCleanupLists(TQX& engine, const CleanupSelection& selection) {
    TQXWorkLists& lists = engine.work_lists_;
    lists.DirList.clear();
    // Related folders go in first, so when an install folder names one of them, the related row
    // and its verdict are the one kept.
    for (const Finding& folder : selection.related_dirs) AddFolderOnce(lists.DirList, folder);
    for (const Finding& folder : selection.install_paths) AddFolderOnce(lists.DirList, folder);

    lists.NewRegList = selection.registry_items;

    lists.AXCLSIDList.clear();
    for (const Finding& row : selection.component_items) {
        StringList fields;
        SplitByBar(row.item, fields);
        if (fields.size() == 2) {
            lists.AXCLSIDList.push_back(row);
        } else if (fields.size() == 3) {
            Finding key = row;
            key.item = fields[0] + "|" + fields[1];
            lists.AXCLSIDList.push_back(key);
        }
    }

    lists.CoreFileList = selection.core_files;
    lists.ProcessRunList = selection.processes;
    lists.SysFileList = selection.driver_files;
    lists.ServiceList = selection.services;
    lists.ShellLinkList = selection.shortcuts;
}

CleanupSelection SelectEverything(const TQX& engine) {
    CleanupSelection selection;
    // Each kTraceKinds entry names, as a member pointer, the selection list its kind's findings
    // are copied into.
    for (const TraceKindInfo& kind : kTraceKinds) selection.*kind.selection = engine.Findings(kind.kind);
    selection.install_paths = engine.InstallPathFindings();
    return selection;
}
