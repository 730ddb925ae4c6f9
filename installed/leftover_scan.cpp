#include "leftover_scan.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "command_path.h"
#include "file_system.h"
#include "known_folders.h"
#include "leftover_places.h"
#include "machine_views.h"
#include "matching.h"
#include "path_containment.h"
#include "path_identity.h"
#include "program_registrations.h"
#include "registry_access.h"
#include "registry_item.h"
#include "registry_items.h"
#include "safety_guard.h"
#include "scheduled_tasks.h"
#include "service_control.h"
#include "shell_link.h"
#include "text_rules.h"
#include "win32/handles.h"

namespace {

// What a folder or key holds by name: its sub-folders or sub-keys, and whether it also holds
// files or values, which belong to no one the scan can name.
struct Contents {
    StringList names;
    bool holds_more = false;
};

// A place that holds named things: a folder of the file system or a key of the registry.
struct Container {
    std::function<Contents(const std::string&)> list;  // the contents of a path
    LeftoverKind kind;
};

Contents FolderContents(const std::string& folder) {
    Contents contents;
    WIN32_FIND_DATAA entry = {};
    FindHandle search(JoinPath(AccessPathOf(folder), "*").c_str(), entry);
    if (!search.IsOpen()) return contents;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        // A junction or link leads elsewhere: it is something the scan does not take apart.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            contents.names.push_back(name);
        else
            contents.holds_more = true;
    } while (search.Next(entry));
    return contents;
}

// "HKLM|SOFTWARE\Foo" in the machine view.
Contents KeyContents(const std::string& item) {
    Contents contents;
    const std::size_t bar = item.find('|');
    const RegistryRoot* root = bar == std::string::npos ? nullptr : FindRegistryRoot(item.substr(0, bar));
    if (!root) return contents;
    RegistryKey key;
    if (key.Open(root->key, item.substr(bar + 1).c_str(), ViewAccess(KEY_READ, MachineView())) != ERROR_SUCCESS)
        return contents;
    for (DWORD index = 0, count = CountSubKeys(key); index < count; ++index) {
        const std::string name = SubKeyNameAt(key, index);
        if (!name.empty()) contents.names.push_back(name);
    }
    contents.holds_more = CountValues(key) > 0;
    return contents;
}

std::string Below(const std::string& parent, const std::string& name, LeftoverKind kind) {
    return kind == LeftoverKind::kFolder ? JoinPath(parent, name) : parent + "\\" + name;
}

bool IsInsideAny(const std::string& canonical, const StringList& canonical_folders) {
    if (canonical.empty()) return false;
    for (const std::string& folder : canonical_folders)
        if (IsPathAtOrInside(canonical, folder)) return true;
    return false;
}

// Inside a folder or key named by its publisher, the product may be named by any of its names
// that is not generic: the two names together say whose it is.
bool NamedInsidePublisher(const LeftoverTarget& target, const std::string& item_name) {
    const ProgramNames& names = target.names;
    StringList candidates{names.product, names.key_name};
    candidates.insert(candidates.end(), names.executables.begin(), names.executables.end());
    for (const std::string& candidate : candidates)
        if (!candidate.empty() && SameName(item_name, candidate) && !IsGenericName(candidate)) return true;
    return false;
}

class LeftoverWalk {
public:
    LeftoverWalk(const std::vector<LeftoverTarget>& targets, const InstalledPrograms& others) : targets_(targets) {
        results_.resize(targets.size());
        std::set<std::string> target_ids;
        for (std::size_t t = 0; t < targets.size(); ++t) {
            results_[t].program = targets[t].program;
            results_[t].own_names = OwnNames(targets[t]);
            target_ids.insert(UpperCased(targets[t].program.id));
        }
        // What other programs are called, and where they live, is never taken by name.
        for (const InstalledProgram& other : others) {
            // The safety rules' picture of every registration, read once with the list.
            if (!Trimmed(other.name).empty() && !other.guarded_folders.empty())
                registrations_.push_back({Trimmed(other.name), other.guarded_folders});
            if (target_ids.count(UpperCased(other.id))) continue;
            for (const std::string& name : {ProductNameOf(other.name), other.name, PublisherNameOf(other.publisher)})
                if (!name.empty()) others_names_.insert(NameKey(name));
            if (!other.folder.empty()) {
                others_names_.insert(NameKey(FileNameOf(other.folder)));
                const std::string canonical = CanonicalPath(other.folder);
                if (!canonical.empty() && !IsVolumeRoot(canonical)) others_folders_.push_back(canonical);
            }
        }
    }

    void Run() {
        AddRegistrations();
        AddRegisteredFolders();
        for (const std::string& root : LeftoverFolderRoots()) WalkNames(root, {FolderContents, LeftoverKind::kFolder});
        for (const std::string& root : LeftoverKeyRoots()) WalkNames(root, {KeyContents, LeftoverKind::kRegistry});
        AddShortcuts();
        AddFileReferences();
        AddShellExtensions();
        AddServices();
        AddScheduledTasks();
    }

    std::vector<ProgramLeftovers> Judged() {
        // The machine read once for the whole batch, each program's guard made from it.
        SafetyGuard machine;
        machine.RefreshForEveryProgram(registrations_);
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            const SafetyGuard guard = machine.ForRegistration(targets_[t].program.name, results_[t].own_names);
            for (Leftover& leftover : results_[t].items) Judge(guard, leftover);
            std::stable_sort(results_[t].items.begin(), results_[t].items.end(),
                             [](const Leftover& a, const Leftover& b) { return a.Level() > b.Level(); });
        }
        return results_;
    }

private:
    // The names the program's own values carry (a Run entry, a shell extension's approval).
    static StringList OwnNames(const LeftoverTarget& target) {
        StringList names{target.names.product, target.program.name};
        if (!target.names.key_name.empty()) names.push_back(target.names.key_name);
        names.insert(names.end(), target.names.executables.begin(), target.names.executables.end());
        return names;
    }

    static void Judge(const SafetyGuard& guard, Leftover& leftover) {
        SafetyVerdict verdict;
        switch (leftover.kind) {
            case LeftoverKind::kFolder: verdict = guard.CheckFolder(leftover.item); break;
            case LeftoverKind::kFile:
            case LeftoverKind::kShortcut: verdict = guard.CheckFile(leftover.item); break;
            case LeftoverKind::kRegistry:
            case LeftoverKind::kComponent: verdict = guard.CheckRegistryItem(leftover.item); break;
            case LeftoverKind::kService:
            case LeftoverKind::kTask: break;  // removal asks the guard about the programs they start
        }
        leftover.refused = !verdict.allowed;
        leftover.refusal = verdict.reason;
    }

    void Add(std::size_t target, LeftoverKind kind, const std::string& item, Evidence evidence) {
        for (Leftover& known : results_[target].items)
            if (known.kind == kind && UpperCased(known.item) == UpperCased(item)) {
                if (RuleOf(evidence).level > known.Level()) known.evidence = evidence;
                return;
            }
        Leftover leftover;
        leftover.kind = kind;
        leftover.item = item;
        leftover.evidence = evidence;
        results_[target].items.push_back(leftover);
    }

    // A name that may recognise an item by itself.
    bool Usable(const std::string& name) const {
        return !name.empty() && IsDistinctiveName(name) && !others_names_.count(NameKey(name));
    }

    // What name alone says of an item named item_name, for the target; false when nothing.
    bool NamedBy(const LeftoverTarget& target, const std::string& item_name, Evidence& evidence) const {
        const ProgramNames& names = target.names;
        if (SameName(item_name, names.product) && Usable(names.product)) return evidence = Evidence::kProductName, true;
        if (SameName(item_name, names.key_name) && Usable(names.key_name))
            return evidence = Evidence::kRegistrationName, true;
        for (const std::string& executable : names.executables)
            if (SameName(item_name, executable) && Usable(executable)) return evidence = Evidence::kExecutableName, true;
        return false;
    }

    // The named things directly below root, and below the publishers' folders or keys there.
    void WalkNames(const std::string& root, const Container& container) {
        const Contents top = container.list(root);
        for (const std::string& name : top.names) {
            const std::string path = Below(root, name, container.kind);
            for (std::size_t t = 0; t < targets_.size(); ++t) {
                Evidence evidence;
                if (!NamedBy(targets_[t], name, evidence)) continue;
                if (container.kind == LeftoverKind::kFolder)
                    AddFolderAround(t, path, evidence);
                else
                    Add(t, container.kind, path, evidence);
            }
            WalkPublisher(path, name, container);
        }
    }

    void WalkPublisher(const std::string& path, const std::string& name, const Container& container) {
        std::vector<std::size_t> publishers;
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            const std::string& publisher = targets_[t].names.publisher;
            if (SameName(name, publisher) && IsDistinctiveName(publisher)) publishers.push_back(t);
        }
        if (publishers.empty()) return;
        const Contents inside = container.list(path);
        bool all_of_targets = !inside.holds_more;
        for (const std::string& product : inside.names) {
            bool taken = false;
            for (const std::size_t t : publishers)
                if (NamedInsidePublisher(targets_[t], product)) {
                    Add(t, container.kind, Below(path, product, container.kind), Evidence::kPublisherAndName);
                    taken = true;
                }
            all_of_targets = all_of_targets && taken;
        }
        // A publisher's folder goes only when it holds nothing of another product.
        if (all_of_targets) Add(publishers.front(), container.kind, path, Evidence::kPublisherFolder);
    }

    void AddRegistrations() {
        for (std::size_t t = 0; t < targets_.size(); ++t) {
            const InstalledProgram& program = targets_[t].program;
            if (RegistryItemExists("x|" + program.id, MachineView()))
                Add(t, LeftoverKind::kRegistry, program.id, Evidence::kRegistration);
            for (const std::string& key : InstallerProductKeys(program.product_code))
                Add(t, LeftoverKind::kRegistry, key, Evidence::kInstallerProduct);
        }
    }

    void AddRegisteredFolders() {
        for (std::size_t t = 0; t < targets_.size(); ++t)
            for (const std::string& folder : targets_[t].folders) AddFolderAround(t, folder, Evidence::kRegisteredFolder);
    }

    // The folder, or, when it holds another program's folder, everything in it around that.
    void AddFolderAround(std::size_t target, const std::string& folder, Evidence evidence) {
        if (!DirectoryExists(AccessPathOf(folder))) return;
        const std::string canonical = CanonicalPath(folder);
        bool holds_other = false;
        for (const std::string& other : others_folders_)
            if (IsPathInside(other, canonical)) holds_other = true;
        if (!holds_other) {
            // One inside another program's folder is shown, and refused by the safety rules.
            Add(target, LeftoverKind::kFolder, folder, evidence);
            return;
        }
        ForEachFolderEntry(folder, [&](const std::string& path, bool descend) {
            if (IsInsideAny(CanonicalPath(path), others_folders_)) return;  // the other program's own folder
            if (descend)
                AddFolderAround(target, path, evidence);
            else
                Add(target, LeftoverKind::kFile, path, evidence);
        });
    }

    // The target whose folders hold path, or targets_.size(). Where folders nest (a program
    // installed inside another's folder) the innermost folder that holds it says whose it is.
    std::size_t OwnerOf(const std::string& path) const {
        const std::string canonical = CanonicalPath(ExpandedText(path));
        if (canonical.empty()) return targets_.size();
        std::size_t owner = targets_.size(), deepest = 0;
        auto consider = [&](const std::string& folder, std::size_t candidate) {
            if ((IsPathAtOrInside(canonical, folder)) && folder.size() >= deepest) {
                deepest = folder.size();
                owner = candidate;
            }
        };
        for (std::size_t t = 0; t < targets_.size(); ++t)
            for (const std::string& folder : targets_[t].canonical_folders) consider(folder, t);
        // Another program's folder matters only inside (or at) a target's.
        if (owner == targets_.size()) return owner;
        for (const std::string& folder : others_folders_) consider(folder, targets_.size());
        return owner;
    }

    void AddShortcuts() {
        ShellLinkReader reader;
        for (const std::string& shortcut : ShortcutFiles()) {
            const std::size_t t = OwnerOf(reader.Target(shortcut));
            if (t < targets_.size()) Add(t, LeftoverKind::kShortcut, shortcut, Evidence::kInsideFolder);
        }
    }

    void AddFileReferences() {
        for (const FileReference& reference : FileReferences()) {
            const std::size_t t = OwnerOf(CommandFilePath(reference.command));
            if (t < targets_.size())
                Add(t, reference.component ? LeftoverKind::kComponent : LeftoverKind::kRegistry, reference.item,
                    Evidence::kInsideFolder);
        }
    }

    // The shell extensions of the COM classes found: they name the class by its CLSID only.
    void AddShellExtensions() {
        std::map<std::string, std::size_t> owners;  // CLSID of a class found, the target it is of
        for (std::size_t t = 0; t < targets_.size(); ++t)
            for (const Leftover& leftover : results_[t].items) {
                const std::size_t at = leftover.item.rfind('\\');
                if (leftover.kind == LeftoverKind::kComponent && at != std::string::npos && leftover.item[at + 1] == '{')
                    owners[UpperCased(leftover.item.substr(at + 1))] = t;
            }
        if (owners.empty()) return;
        // The class's CLSID becomes one of the program's own names: the approvals lie in a key of
        // Windows' own, where the guard lets only values named by the program go.
        for (const auto& owner : owners) results_[owner.second].own_names.push_back(owner.first);
        for (const ClassReference& reference : ShellExtensionReferences()) {
            const auto owner = owners.find(reference.clsid);
            if (owner != owners.end()) Add(owner->second, LeftoverKind::kComponent, reference.item, Evidence::kInsideFolder);
        }
    }

    void AddServices() {
        for (const ServiceEntry& service : ListServices(nullptr)) {
            const std::size_t t = OwnerOf(service.image_file);
            if (t < targets_.size()) Add(t, LeftoverKind::kService, service.name, Evidence::kInsideFolder);
        }
    }

    void AddScheduledTasks() {
        for (const ScheduledTask& task : ListScheduledTasks()) {
            for (const std::string& program : task.programs) {
                const std::size_t t = OwnerOf(program);
                if (t == targets_.size()) continue;
                Add(t, LeftoverKind::kTask, task.path, Evidence::kInsideFolder);
                break;
            }
        }
    }

    const std::vector<LeftoverTarget>& targets_;
    std::vector<ProgramLeftovers> results_;
    std::set<std::string> others_names_;  // NameKey of every other program's names
    StringList others_folders_;           // canonical
    std::vector<ProgramRegistration> registrations_;  // every registration, for the safety rules
};

}  // namespace

const char* LeftoverKindName(LeftoverKind kind) {
    switch (kind) {
        case LeftoverKind::kFolder: return "dir";
        case LeftoverKind::kFile: return "file";
        case LeftoverKind::kRegistry: return "reg";
        case LeftoverKind::kShortcut: return "shortcut";
        case LeftoverKind::kService: return "service";
        case LeftoverKind::kComponent: return "com";
        case LeftoverKind::kTask: break;
    }
    return "task";
}

bool IsSharedPublisherContainer(const LeftoverTarget& target, const std::string& item) {
    const bool is_key = item.find('|') != std::string::npos;
    if (is_key && item.find('|') != item.rfind('|')) return false;  // a value
    const std::string path = is_key ? item : WithoutTrailingSeparators(item);
    const std::size_t cut = path.find_last_of(is_key ? "\\|" : "\\");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!SameName(name, target.names.publisher) || !IsDistinctiveName(target.names.publisher)) return false;
    for (const std::string& inside : (is_key ? KeyContents(path) : FolderContents(path)).names)
        if (!NamedInsidePublisher(target, inside)) return true;
    return false;
}

LeftoverTarget PrepareLeftoverTarget(const InstalledProgram& program) {
    LeftoverTarget target;
    target.program = program;
    target.names.product = ProductNameOf(program.name);
    target.names.publisher = PublisherNameOf(program.publisher);
    const std::string key_name = FileNameOf(program.id);
    if (!key_name.empty() && key_name[0] != '{') target.names.key_name = ProductNameOf(key_name);
    const std::string windows = CanonicalPath(MachineWindowsFolder());
    for (const std::string& folder : {program.folder, ExecutableFolderOf(program.uninstall_command)}) {
        const std::string canonical = CanonicalPath(folder);
        if (canonical.empty() || IsVolumeRoot(canonical) || IsInsideAny(canonical, {windows})) continue;
        if (std::find(target.canonical_folders.begin(), target.canonical_folders.end(), canonical) !=
            target.canonical_folders.end())
            continue;
        target.folders.push_back(WithoutTrailingSeparators(folder));
        target.canonical_folders.push_back(canonical);
    }
    for (const std::string& folder : target.folders) {
        WIN32_FIND_DATAA entry = {};
        FindHandle search(JoinPath(AccessPathOf(folder), "*.exe").c_str(), entry);
        if (!search.IsOpen()) continue;
        do {
            const std::string name = ExecutableNameOf(entry.cFileName);
            if (!name.empty() && !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) AddOnce(target.names.executables, name);
        } while (search.Next(entry));
    }
    return target;
}

std::vector<ProgramLeftovers> FindLeftovers(const std::vector<LeftoverTarget>& targets,
                                            const InstalledPrograms& others) {
    LeftoverWalk walk(targets, others);
    walk.Run();
    return walk.Judged();
}
