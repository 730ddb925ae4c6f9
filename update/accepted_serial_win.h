// The highest control-file serial this user's update has accepted, kept as SERIAL in section
// [CONFIG] of QVUPDATE.INI in the documents folder, the update's settings file beside the
// restart's LOGFILENAME. A replayed older control file is judged against it.
#pragma once

#include <cstdint>

namespace update {

// 0 when nothing was accepted yet, the settings file or the documents folder is missing, or the
// value is no serial (it is written again by the next accepted file).
uint32_t HighestAcceptedSerial();
// Keeps serial when it is above the one kept (never lowers it); throws std::runtime_error when
// it cannot be written.
void RememberAcceptedSerial(uint32_t serial);

}  // namespace update
