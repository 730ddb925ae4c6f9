// The process probes against real processes: two instances of a sleeper, run under a name that
// belongs to this run alone, so other runs in the same Wine prefix are never touched.
#include <windows.h>
#include <tlhelp32.h>

#include <cctype>

#include "check.h"
#include "file_system.h"
#include "process_probes.h"
#include "removal.h"
#include "system_folders.h"
#include "text_rules.h"
#include "win32/handles.h"

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string FolderOfThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string text = path;
    return text.substr(0, text.size() - FileNameOf(text).size());
}

// Counted without the probes: the snapshot's names compared exactly.
int CountProcessesNamed(const std::string& name) {
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
        if (name == entry.szExeFile) ++count;
    return count;
}

// Two copies of a sleeper named "KestruneSleeper-<pid>.exe", each running: by default both
// the same file in the temporary folder; given two (program, folder) pairs, each instance runs
// from its own folder. Whatever still runs is ended, and the copies deleted, at the end.
class TwoSleepers {
public:
    struct Copy {
        std::string program;  // a sleeper beside this test program
        std::string folder;
    };
    TwoSleepers() : TwoSleepers({{"kestrune_sleeper.exe", TemporaryFolder()}, {"", ""}}) {}
    explicit TwoSleepers(const Copy (&copies)[2])
        : name_("KestruneSleeper-" + std::to_string(GetCurrentProcessId()) + ".exe") {
        for (int index = 0; index < 2; ++index) {
            const Copy& copy = copies[index].program.empty() ? copies[0] : copies[index];
            paths_[index] = JoinPath(copy.folder, name_);
            if (index == 0 || paths_[1] != paths_[0])
                CHECK(CopyFileA((FolderOfThisProgram() + copy.program).c_str(), paths_[index].c_str(), FALSE));
            Start(processes_[index], paths_[index]);
        }
        for (int attempt = 0; attempt < 100 && CountProcessesNamed(name_) < 2; ++attempt) Sleep(50);
        CHECK_EQ(CountProcessesNamed(name_), 2);
    }
    ~TwoSleepers() {
        for (KernelHandle& process : processes_) {
            TerminateProcess(process.Get(), 0);
            WaitForSingleObject(process.Get(), 5000);
            process.Reset();
        }
        for (const std::string& path : paths_) DeleteFileA(path.c_str());
    }
    TwoSleepers(const TwoSleepers&) = delete;
    TwoSleepers& operator=(const TwoSleepers&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Path() const { return paths_[0]; }
    bool HasEnded(int index) const { return WaitForSingleObject(processes_[index].Get(), 0) == WAIT_OBJECT_0; }
    // How many of the two have ended.
    int Ended() const { return HasEnded(0) + HasEnded(1); }

private:
    static std::string TemporaryFolder() {
        char temporary[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temporary);
        return temporary;
    }
    static void Start(KernelHandle& process, const std::string& path) {
        std::string command_line = "\"" + path + "\" 60000";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        CHECK(CreateProcessA(path.c_str(), &command_line[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                             nullptr, &startup, &started));
        process.Reset(started.hProcess);
        KernelHandle thread(started.hThread);
    }

    std::string name_, paths_[2];
    KernelHandle processes_[2];
};

}  // namespace

TEST(RunningProcessesAreFoundByTheirBareExecutableName) {
    TwoSleepers sleepers;
    const std::string name = sleepers.Name();
    struct NameCase {
        std::string wanted;
        bool running;
    };
    const NameCase cases[] = {
        {name, true},
        {Lower(name), true},
        {Upper(name), true},
        {" \t" + name + "  ", true},
        {sleepers.Path(), false},  // a name with its folder never matches
        {".\\" + name, false},
        {name.substr(0, name.size() - 4), false},
        {name + "x", false},
        {"", false},
        {"   ", false},
    };
    for (const NameCase& c : cases) {
        CONTEXT(c.wanted);
        CHECK_EQ(IsProcessRunning(c.wanted), c.running);
    }
}

TEST(KillProcessByNameEndsOnlyTheFirstOfItsName) {
    TwoSleepers sleepers;
    const std::string name = sleepers.Name();

    CHECK(KillProcessByName(" " + Upper(name) + " "));
    CHECK_EQ(sleepers.Ended(), 1);  // ended before the call returned; the other keeps running
    CHECK(IsProcessRunning(name));

    // Nothing of these names runs: that is no failure, and nothing is ended.
    for (const std::string& absent : {sleepers.Path(), name + "x", std::string()}) {
        CONTEXT(absent);
        CHECK(KillProcessByName(absent));
    }
    CHECK_EQ(sleepers.Ended(), 1);

    CHECK(KillProcessByName(name));
    CHECK_EQ(sleepers.Ended(), 2);
    CHECK(!IsProcessRunning(name));
    CHECK(KillProcessByName(name));
}

// A clean-up takes the running instances once and asks the guard about each one's image: of two
// processes of one name, the one whose image is a file of Windows' own keeps running and is
// reported refused, the other is ended; each has its own outcome.
TEST(EndingAProcessJudgesAndEndsEachInstance) {
    const std::string program_folder = "C:\\KestruneTwinProgram";
    CreateDirectories(program_folder);
    {
        TwoSleepers sleepers({{"kestrune_system_sleeper.exe", NativeSystemFolder()},
                              {"kestrune_sleeper.exe", program_folder}});
        SafetyGuard guard;
        guard.Refresh({});
        const std::vector<ProcessEnding> endings = EndProcesses(guard, sleepers.Name());
        CHECK_EQ(endings.size(), 2u);
        int refused = 0, removed = 0;
        for (const ProcessEnding& ending : endings) {
            CONTEXT(ending.image_path);
            const bool system_copy = UpperCased(ending.image_path).find("KESTRUNETWINPROGRAM") == std::string::npos;
            CHECK(ending.outcome.result == (system_copy ? RemovalResult::kRefused : RemovalResult::kRemoved));
            refused += ending.outcome.result == RemovalResult::kRefused;
            removed += ending.outcome.Removed();
            CHECK(ending.process_id != 0);
        }
        CHECK_EQ(refused, 1);
        CHECK_EQ(removed, 1);
        CHECK(!sleepers.HasEnded(0));
        CHECK(sleepers.HasEnded(1));
        CHECK(EndProcesses(guard, sleepers.Name() + "x").empty());
    }
    RemoveDirectoryA(program_folder.c_str());
}
