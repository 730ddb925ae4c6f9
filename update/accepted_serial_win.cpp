/*
 * Reads and raises the highest control-file serial accepted so far. It is stored in a private
 * profile file at RestartSettingsPath().
 */
#include "accepted_serial_win.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "control_file_freshness.h"
#include "replacement_program.h"

namespace update {

namespace {

const char kSection[] = "CONFIG";
const char kKey[] = "SERIAL";

}  // namespace

uint32_t HighestAcceptedSerial() {
    const std::string path = RestartSettingsPath();
    if (path.empty()) return 0;
    // The profile call truncates to fit; any text longer than ten characters fails ParseSerial
    // anyway and reads as 0.
    char text[32] = {};
    GetPrivateProfileStringA(kSection, kKey, "", text, sizeof text, path.c_str());
    uint32_t serial = 0;
    return ParseSerial(text, serial) ? serial : 0;
}

void RememberAcceptedSerial(uint32_t serial) {
    // An equal or lower serial skips the write, so the kept value never goes down.
    if (serial <= HighestAcceptedSerial()) return;
    const std::string path = RestartSettingsPath();
    if (path.empty() || !WritePrivateProfileStringA(kSection, kKey, std::to_string(serial).c_str(), path.c_str()))
        throw std::runtime_error("cannot remember the control file's serial " + std::to_string(serial) + " in " +
                                 (path.empty() ? std::string("QVUPDATE.INI (the documents folder is unknown)") : path) +
                                 " (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace update
