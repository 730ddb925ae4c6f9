#include <algorithm>

#include "category_files.h"
#include "installed_software.h"
#include "machine_views.h"
#include "matching.h"
#include "protected_names.h"
#include "tqx.h"

bool TQX::ListSoftware(const std::string& type, const std::string& sub_type, const std::string& os) {
    StringList* cache = CacheOf(type);
    if (!cache || !OnSoftwareItem) return false;
    // A filled cache is used as it is: new filters take effect after ClearSoftwareList.
    bool result = true;
    if (cache->empty()) {
        result = LoadSoftwareList(WorkDir, type, sub_type, *cache, os);
        // A record that decodes to nothing names no program and is left out: every line is a
        // row of the front ends, and row n is the line the analysis takes for it.
        cache->erase(std::remove(cache->begin(), cache->end(), std::string()), cache->end());
    }
    for (const std::string& line : *cache) OnSoftwareItem(line.c_str());
    return result;
}

void TQX::ListInstallPaths(int row, const std::string& type, RegistryView view) {
    install_path_findings_.clear();
    std::string key;
    if (!ProgramKeyAt(row, type, OnInstalledPath, key)) return;
    const StringList identification = ReadRecords(key, type, category::kInstallNames);
    Safety.Refresh(identification, OwnNames(key, type, identification));
    // On 64-bit Windows the registrations of both views: the machine view's as they are, then
    // what only the other view adds.
    ProposedFolders folders;
    for (const RegistryView search_view : SearchViews(view)) FindInstallPaths(identification, folders, search_view);
    for (const ProposedFolder& proposed : folders) {
        // A refused folder is proposed marked: the user sees it and why, the clean-up leaves it.
        const SafetyVerdict verdict =
            proposed.refusal.empty() ? Safety.CheckFolder(proposed.folder) : SafetyVerdict::Refuse(proposed.refusal);
        install_path_findings_.push_back(Finding::Judged(verdict, proposed.folder));
        OnInstalledPath(install_path_findings_.back().Shown().c_str());
    }
}

const SafetyGuard& TQX::Guard() {
    if (!Safety.IsReady()) PrepareSafety(SelectedIndex, SoftwareType);
    return Safety;
}

void TQX::PrepareSafety(int row, const std::string& type) {
    const StringList* cache = SoftwareListOf(type);
    StringList identification, own_names;
    if (cache && row >= 0 && row < static_cast<int>(cache->size())) {
        StringList fields;
        if (SplitByBar((*cache)[row], fields)) {
            identification = ReadRecords(fields[0], type, category::kInstallNames);
            own_names = OwnNames(fields[0], type, identification);
        }
    }
    Safety.Refresh(identification, own_names);
}

StringList TQX::OwnNames(const std::string& key, const std::string& type, const StringList& identification) {
    StringList display_names, folder_names, fields;
    for (const std::string& record : identification)
        if (SplitByBar(record, fields) && fields.size() >= 2) display_names.push_back(fields[1]);
    for (const std::string& record : ReadRecords(key, type, category::kFolders))
        if (SplitByBar(record, fields) && fields.size() >= 2) folder_names.push_back(fields[1]);
    StringList names = ProgramOwnNames(key, display_names, folder_names);
    // The classes an analysis found for it, for the clean-up that follows.
    names.insert(names.end(), analysis_scratch_.CLSIDList.begin(), analysis_scratch_.CLSIDList.end());
    return names;
}

bool TQX::ProgramKeyAt(int row, const std::string& type, TQXCallback slot, std::string& key) const {
    const StringList* cache = SoftwareListOf(type);
    if (!cache || !slot || row < 0 || row >= static_cast<int>(cache->size())) return false;
    StringList fields;
    if (!SplitByBar((*cache)[row], fields)) return false;
    key = fields[0];
    return true;
}

void TQX::BeginRecordRun(const std::string& type) { run_records_.reset(new CategoryRecordReader(WorkDir, type)); }

void TQX::EndRecordRun() { run_records_.reset(); }

StringList TQX::ReadRecords(const std::string& key, const std::string& type, const char* name_template) {
    if (run_records_ && run_records_->Reads(WorkDir, type)) return run_records_->RecordsOf(key, name_template);
    return CategoryRecordReader(WorkDir, type).RecordsOf(key, name_template);
}
