// The programs a scheduled task starts, read from its definition (the Task Scheduler's XML).
#pragma once

#include <string>

#include "splitters.h"

// The <Command> of every <Exec> action, its entities decoded, blanks and quotes around it gone;
// in order. Nothing for text that holds none.
StringList TaskCommands(const std::string& xml);
