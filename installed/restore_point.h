// A system restore point before the first deletion of an uninstall, where Windows offers them.
#pragma once

#include <functional>
#include <string>
#include <utility>

struct RestorePointResult {
    bool made = false;
    std::string log_line;  // Chinese: made, refused (with Windows' status) or not offered here
};

// Asks Windows (SRSetRestorePointW, an application uninstall) for a restore point named by
// description and closes it at once: the point records the machine as it is now.
RestorePointResult MakeRestorePoint(const std::string& description);

// A run's one restore point, asked for before its first deletion however many of its steps delete.
class RestorePointOnce {
public:
    explicit RestorePointOnce(std::string description) : description_(std::move(description)) {}
    // Asks Windows the first time only; log gets the outcome's line then.
    void BeforeDeleting(const std::function<void(const std::string& line)>& log) {
        if (asked_) return;
        asked_ = true;
        log(MakeRestorePoint(description_).log_line);
    }

private:
    std::string description_;
    bool asked_ = false;
};
