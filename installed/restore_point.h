// A system restore point before the first deletion of an uninstall, where Windows offers them.
#pragma once

#include <string>

struct RestorePointResult {
    bool made = false;
    std::string log_line;  // Chinese: made, refused (with Windows' status) or not offered here
};

// Asks Windows (SRSetRestorePointW, an application uninstall) for a restore point named by
// description and closes it at once: the point records the machine as it is now.
RestorePointResult MakeRestorePoint(const std::string& description);
