// The leftover scan on the whole-analysis benchmark's machine (2,000 registered programs, 75,000
// folders, 10,000 COM classes): the scan of one program against a bare walk of the folders and
// keys it searches, and a batch of five against one. Run with bench/whole_analysis.sh --leftovers.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "file_system.h"
#include "installed_programs.h"
#include "leftover_places.h"
#include "leftover_scan.h"
#include "machine_views.h"
#include "registry_access.h"
#include "registry_item.h"
#include "scheduled_tasks.h"
#include "service_control.h"
#include "whole_analysis_setup.h"
#include "win32/handles.h"

namespace {

// Counts every folder entry, registry value, subkey and listed item the bare walk touches; the
// total is printed next to the timing.
struct WalkCount {
    long entries = 0;
};

// Lists the folder and, while depth is above 0, its subfolders; depth 1 reads the folder and one
// level below it.
void ListFolder(const std::string& folder, int depth, WalkCount& count) {
    WIN32_FIND_DATAA entry = {};
    FindHandle search(JoinPath(folder, "*").c_str(), entry);
    // A folder that cannot be opened adds nothing.
    if (!search.IsOpen()) return;
    do {
        // A continue inside do-while jumps to the condition, so Next still runs and the search
        // moves on.
        if (std::strcmp(entry.cFileName, ".") == 0 || std::strcmp(entry.cFileName, "..") == 0) continue;
        ++count.entries;
        if (depth > 0 && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ListFolder(JoinPath(folder, entry.cFileName), depth - 1, count);
    } while (search.Next(entry));
}

void ListKey(HKEY root, const std::string& path, int depth, WalkCount& count) {
    RegistryKey key;
    // Opened for reading in the machine view, as the scan reads it; a key that fails to open adds
    // nothing.
    if (key.Open(root, path.c_str(), ViewAccess(KEY_READ, MachineView())) != ERROR_SUCCESS) return;
    const DWORD values = CountValues(key);
    count.entries += values;
    // The subkey count is read once, before the loop.
    for (DWORD index = 0, subkeys = CountSubKeys(key); index < subkeys; ++index) {
        const std::string name = SubKeyNameAt(key, index);
        ++count.entries;
        // An empty name is counted but not opened.
        if (depth > 0 && !name.empty()) ListKey(root, path + "\\" + name, depth - 1, count);
    }
}

// The same places the scan searches, listed and read with the bare system calls, nothing judged.
WalkCount BareWalk() {
    WalkCount count;
    for (const std::string& folder : LeftoverFolderRoots()) ListFolder(folder, 1, count);
    for (const std::string& item : LeftoverKeyRoots()) {
        // Each key root is "ROOT|path": the part before the bar names the registry root and the
        // rest is the path under it. An unknown root is skipped.
        const std::size_t bar = item.find('|');
        const RegistryRoot* root = FindRegistryRoot(item.substr(0, bar));
        if (root) ListKey(root->key, item.substr(bar + 1), 1, count);
    }
    // The class keys' servers and the Run entries: every value the references read.
    for (const std::string& classes : {std::string("SOFTWARE\\Classes\\CLSID"), std::string("SOFTWARE\\Classes\\Wow6432Node\\CLSID")})
        WalkSubKeyNames(HKEY_LOCAL_MACHINE, classes, MachineView(), [&](const RegistryKey& list, const std::string& name) {
            // Reads the default value of both server subkeys of each class; each value read counts
            // as one entry.
            for (const char* server : {"\\InprocServer32", "\\LocalServer32"}) {
                RegistryKey key;
                std::string text;
                if (key.Open(list.Get(), (name + server).c_str(), ViewAccess(KEY_READ, MachineView())) == ERROR_SUCCESS &&
                    ReadValueText(key, "", text))
                    ++count.entries;
            }
        });
    // The remaining lists are fetched in full and only counted.
    count.entries += static_cast<long>(ShortcutFiles().size());
    count.entries += static_cast<long>(ListServices(nullptr).size());
    count.entries += static_cast<long>(ListScheduledTasks().size());
    count.entries += static_cast<long>(ShellExtensionReferences().size());
    return count;
}

// The first programs of the list that have a folder: the same ones on every run.
std::vector<LeftoverTarget> Targets(const InstalledPrograms& installed, std::size_t wanted) {
    // Skips hidden registrations and those without a folder, and stops once wanted are gathered; a
    // short list returns fewer.
    std::vector<LeftoverTarget> targets;
    for (const InstalledProgram& program : installed) {
        if (targets.size() == wanted) break;
        if (!program.hidden && !program.folder.empty()) targets.push_back(PrepareLeftoverTarget(program));
    }
    return targets;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    // Rounds default to 3; only exactly "--rounds N" with N above 0 changes them.
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0 && std::atoi(argv[2]) > 0) rounds = std::atoi(argv[2]);
    CoInitialize(nullptr);
    std::string summary;
    if (!bench_world::MachineIsSetUp(summary)) {
        std::fprintf(stderr, "the benchmark machine is not set up: run bench/whole_analysis.sh --setup-only first\n");
        return 1;
    }
    const InstalledPrograms installed = ReadInstalledPrograms();
    const std::vector<LeftoverTarget> one = Targets(installed, 1), five = Targets(installed, 5);
    // When no program qualifies, the name printed is "-".
    std::printf("%zu registrations; timed: %s and four more\n", installed.size(), one.empty() ? "-" : one[0].program.name.c_str());
    std::vector<double> bare, single, batch;
    WalkCount walked;
    std::size_t found_one = 0, found_five = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round times, in order, the bare walk, the scan of one program and the scan of five,
        // each with its own start time.
        double start = NowMilliseconds();
        walked = BareWalk();
        bare.push_back(NowMilliseconds() - start);
        start = NowMilliseconds();
        found_one = FindLeftovers(one, installed)[0].items.size();
        single.push_back(NowMilliseconds() - start);
        start = NowMilliseconds();
        // Reset each round, so only the last round's total is printed.
        found_five = 0;
        for (const ProgramLeftovers& program : FindLeftovers(five, installed)) found_five += program.items.size();
        batch.push_back(NowMilliseconds() - start);
    }
    std::printf("  %-40s %10s %10s\n", "median and best of rounds (ms)", "median", "best");
    std::printf("  %-40s %10.1f %10.1f   (%ld entries)\n", "bare walk of the places searched", Median(bare), Best(bare),
                walked.entries);
    // The single scan's median divided by the bare walk's: 120 ms against 80 ms prints x1.50.
    std::printf("  %-40s %10.1f %10.1f   x%.2f of the bare walk (%zu leftovers)\n", "leftover scan, one program",
                Median(single), Best(single), Median(single) / Median(bare), found_one);
    // The batch median divided by the single median: x5.00 means five programs together cost five
    // single scans.
    std::printf("  %-40s %10.1f %10.1f   x%.2f of one program (%zu leftovers)\n", "leftover scan, five programs",
                Median(batch), Best(batch), Median(batch) / Median(single), found_five);
    CoUninitialize();
    return 0;
}
