// A program that behaves as the own-uninstaller tests need an uninstaller to behave:
//   exit CODE                     ends at once with CODE
//   handover MARKER COPY SECONDS  copies itself to COPY, starts the copy with "work MARKER SECONDS"
//                                 and ends at once, as NSIS's uninstaller leaves its work to a copy
//   work MARKER SECONDS           waits, then deletes the file MARKER
//   hang                          waits for ever, idle, as a quiet uninstaller behind a hidden dialog
//   busy                          starts a copy of itself that spins and spins itself, for ever
//   spin                          spins for ever
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string ThisProgram() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

bool Start(const std::string& program, const std::string& arguments) {
    std::string command_line = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return false;
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    return true;
}

[[noreturn]] void Spin() {
    volatile unsigned long turns = 0;
    for (;;) ++turns;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string action = argc > 1 ? argv[1] : "";
    if (action == "exit" && argc > 2) return static_cast<int>(std::strtoul(argv[2], nullptr, 10));
    if (action == "handover" && argc > 4) {
        if (!CopyFileA(ThisProgram().c_str(), argv[3], FALSE)) return 100;
        return Start(argv[3], std::string("work \"") + argv[2] + "\" " + argv[4]) ? 0 : 101;
    }
    if (action == "work" && argc > 3) {
        Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)) * 1000);
        return DeleteFileA(argv[2]) ? 0 : 102;
    }
    if (action == "hang") Sleep(INFINITE);
    if (action == "busy") {
        if (!Start(ThisProgram(), "spin")) return 103;
        Spin();
    }
    if (action == "spin") Spin();
    return 99;
}
