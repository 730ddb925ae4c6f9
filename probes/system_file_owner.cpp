/*
 * Judges whether a file is the system's own. IsProtectedBySystem asks Windows File Protection
 * through SfcIsFileProtected, which is looked up when called. IsMadeBySystemMaker accepts a file
 * whose version resource names Microsoft as its company, or a module Wine has marked as its own.
 */
#include "system_file_owner.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "file_version_text.h"
#include "module_cache.h"
#include "text_rules.h"
#include "win32/ansi_text.h"
#include "win32/handles.h"

namespace {

// Wine marks its own modules in the DOS stub.
bool IsWineModule(const std::string& path) {
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsOpen()) return false;
    char header[0x60] = {};
    DWORD read = 0;
    if (!ReadFile(file.Get(), header, sizeof header, &read, nullptr) || read < sizeof header) return false;
    // Offset 0x40 is just past the 64-byte DOS header, where the stub starts. A file shorter than
    // the 0x60 bytes read counts as unmarked.
    return std::memcmp(header + 0x40, "Wine builtin DLL", 16) == 0 ||
           std::memcmp(header + 0x40, "Wine placeholder DLL", 20) == 0;
}

}  // namespace

bool IsProtectedBySystem(const std::string& path) {
    using SfcIsFileProtectedFunction = BOOL(WINAPI*)(HANDLE, LPCWSTR);
    const auto is_protected =
        AsFunction<SfcIsFileProtectedFunction>(GetModuleProc("sfc.dll", "SfcIsFileProtected"));
    // Without sfc.dll or its export, no file counts as protected.
    if (!is_protected) return false;
    const std::wstring wide = WideFromAnsi(path);
    return !wide.empty() && is_protected(nullptr, wide.c_str());
}

bool IsMadeBySystemMaker(const std::string& path) {
    // The company name is upper-cased first, so any letter case matches.
    return ContainsExact(UpperCased(FileVersionText(path, "CompanyName")), "MICROSOFT") || IsWineModule(path);
}
