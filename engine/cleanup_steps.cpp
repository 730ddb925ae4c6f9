/*
 * Runs the clean-up steps over the work lists. Every item first passes SkipUnremovable, which logs
 * and counts what the analysis refused or left pending and anything inside the backup root; the
 * rest is checked for existence where the step can, removed through the guard with backup_ as its
 * backup, and reported by ReportClean. ReportClean writes the line to the manifest before counting
 * it in Tally and passing it to OnCleanInfo. BeginBackup opens the backup before the first step
 * and EndBackup closes it after the last.
 */
#include <algorithm>

#include "cleanup_log.h"
#include "file_system.h"
#include "path_containment.h"
#include "path_identity.h"
#include "machine_views.h"
#include "process_probes.h"
#include "removal.h"
#include "service_control.h"
#include "tqx.h"

// Tally counts what each line reports, for the closing message.

void TQX::ReportClean(const char* done_prefix, const char* failed_prefix, const RemovalOutcome& outcome,
                      const std::string& item) {
    const std::string line = CleanupOutcomeLine(done_prefix, failed_prefix, outcome, item);
    // Noted right after the removal call, so the line lands on the manifest entry of the copy that
    // call made.
    if (backup_) backup_->NoteOutcome(line);
    // A scheduled deletion is counted apart; every other result counts as removed or not by
    // Removed().
    if (outcome.result == RemovalResult::kScheduled)
        ++Tally.scheduled;
    else
        (outcome.Removed() ? Tally.removed : Tally.not_removed)++;
    if (OnCleanInfo) OnCleanInfo(line.c_str());
}

bool TQX::InBackups(const std::string& path) const {
    if (BackupRoot.empty()) return false;
    // Both sides canonical, so a different letter case or a trailing separator still matches the
    // root.
    const std::string canonical = CanonicalPath(path), root = CanonicalPath(BackupRoot);
    return IsPathAtOrInside(canonical, root);
}

void TQX::ReportGone(const std::string& item) {
    ++Tally.removed;
    const std::string line = kGonePrefix + item;
    if (OnCleanInfo) OnCleanInfo(line.c_str());
}

bool TQX::SkipUnremovable(const Finding& finding) {
    // Tested first, so a pending item inside the backup root still counts as scheduled; its line
    // shows the bare item.
    if (finding.state == FindingState::kPendingRestart) {
        // An earlier clean-up already scheduled it; the restart completes that one.
        ++Tally.scheduled;
        const std::string line = kAlreadyScheduledPrefix + finding.item;
        if (OnCleanInfo) OnCleanInfo(line.c_str());
        return true;
    }
    const bool backup = InBackups(finding.item);
    // A copy in the backups is skipped even when the analysis found it removable, and counted as
    // not removed.
    if (!backup && finding.ToBeRemoved()) return false;
    ++Tally.not_removed;
    const std::string line = kSkippedPrefix + finding.Shown() + (backup ? " (Kestrune 的备份)" : "");
    if (OnCleanInfo) OnCleanInfo(line.c_str());
    return true;
}

void TQX::CleanProcessRun() {
    for (const Finding& process : work_lists_.ProcessRunList) {
        if (SkipUnremovable(process)) continue;
        // Each instance running now is judged and ended on its own, and has its own line, which
        // names it by its image (by its id where the system does not tell the image).
        const std::vector<ProcessEnding> endings = EndProcesses(Guard(), process.item);
        // No instance running any more: the process is logged as gone and counted removed.
        if (endings.empty()) ReportGone(process.item);
        for (const ProcessEnding& ending : endings) {
            const std::string instance =
                ending.image_path.empty() ? "进程号 " + std::to_string(ending.process_id) : ending.image_path;
            ReportClean("结束运行中进程: ", "未能结束进程: ", ending.outcome, process.item + " (" + instance + ")");
        }
    }
}

void TQX::CleanServices() {
    if (work_lists_.ServiceList.empty()) return;
    // Listed once per step, after the empty check spares the query; each item is then matched by
    // Target(), the service's name.
    const std::vector<ServiceEntry> services = ListServices(nullptr);
    for (const Finding& item : work_lists_.ServiceList) {
        if (SkipUnremovable(item)) continue;
        // Found again by its name: the guard judges the image it has now.
        const auto service = std::find_if(services.begin(), services.end(),
                                          [&](const ServiceEntry& entry) { return entry.name == item.Target(); });
        if (service == services.end())
            ReportGone(item.item);
        else
            ReportClean("清理系统服务: ", "未能清理系统服务: ", RemoveService(Guard(), *service, backup_.get()),
                        ServiceTraceText(*service));
    }
}

void TQX::CleanFiles(const FindingList& files, const char* done_prefix, const char* failed_prefix) {
    for (const Finding& file : files) {
        if (SkipUnremovable(file)) continue;
        // Existence is tested on AccessPathOf the item, while the removal and the log use the item
        // as reported.
        if (!FileExists(AccessPathOf(file.item)))
            ReportGone(file.item);
        else
            ReportClean(done_prefix, failed_prefix, RemoveFile(Guard(), file.item, backup_.get()), file.item);
    }
}

void TQX::CleanRegistryItems(const FindingList& items, RegistryView view, const char* done_prefix,
                             const char* failed_prefix) {
    // No existence test here: a registry item already gone is left to the outcome
    // RemoveRegistryItem gives.
    for (const Finding& item : items)
        if (!SkipUnremovable(item))
            ReportClean(done_prefix, failed_prefix, RemoveRegistryItem(Guard(), item.item, view, backup_.get()),
                        item.item);
}

void TQX::CleanSysFile() { CleanFiles(work_lists_.SysFileList, "清理驱动文件: ", "未能清理驱动文件: "); }

void TQX::CleanCoreFile() { CleanFiles(work_lists_.CoreFileList, "清理核心文件: ", "未能清理核心文件: "); }

void TQX::CleanAXCLSID(RegistryView view) {
    CleanRegistryItems(work_lists_.AXCLSIDList, view, "清理组件注册表: ", "未能清理组件注册表: ");
}

void TQX::CleanNewReg(RegistryView view) {
    CleanRegistryItems(work_lists_.NewRegList, view, "清理注册表: ", "未能清理注册表: ");
}

void TQX::CleanRelatedDir() {
    for (const Finding& folder : work_lists_.DirList) {
        if (SkipUnremovable(folder)) continue;
        if (!DirectoryExists(AccessPathOf(folder.item)))
            ReportGone(folder.item);
        else
            ReportClean("清理相关目录: ", "未能完全清理相关目录: ", RemoveFolder(Guard(), folder.item, backup_.get()),
                        folder.item);
    }
}

// A shortcut in one of the program's folders went with it: it is reported cleaned all the same.
void TQX::CleanShellLink() {
    for (const Finding& shortcut : work_lists_.ShellLinkList)
        if (!SkipUnremovable(shortcut))
            ReportClean("清理快捷方式:", "未能清理快捷方式:", RemoveFile(Guard(), shortcut.item, backup_.get()),
                        shortcut.item);
}

void TQX::BeginBackup(int row, const std::string& type) {
    EndBackup();  // a run that stopped early is ended first
    const StringList* cache = SoftwareListOf(type);
    StringList fields;
    std::string program = "program";
    // The program's name is field 1 of its catalogue line; "program" stays when the cache, the row
    // or that field is missing.
    if (cache && row >= 0 && row < static_cast<int>(cache->size()) && SplitByBar((*cache)[row], fields) &&
        fields.size() > 1)
        program = fields[1];
    backup_.reset(new CleanupBackup(BackupRoot, program));
    // Recorded even when the backup failed, so LastBackupFolder is then "".
    last_backup_folder_ = backup_->Folder();
    // Logged once here; the steps still run, and each backup call then fails with this same
    // reason.
    if (!backup_->Failure().empty() && OnCleanInfo) {
        const std::string line = "无法创建备份目录, 本次不删除任何文件或注册表项: " + backup_->Failure();
        OnCleanInfo(line.c_str());
    }
}

void TQX::EndBackup() {
    if (!backup_) return;
    std::string failure;
    if (!backup_->Finish(&failure) && OnCleanInfo) {
        const std::string line = "未能写入备份清单: " + failure;
        OnCleanInfo(line.c_str());
    }
    // Dropped after Finish, so later ReportClean calls write nothing to a manifest.
    backup_.reset();
}
