// What an analysis found of one item, with what the safety rules said of it: the item travels
// with its verdict as data from the analysis to the report and the clean-up, and its text is
// marked ("<reason> item") only where a user reads it.
#pragma once

#include <string>
#include <vector>

#include "safety_guard.h"

enum class TraceKind { kProcess, kCoreFile, kRelatedDir, kComponent, kDriver, kRegistry, kShortcut, kService };
constexpr int kTraceKindCount = 8;

enum class FindingState {
    kFound,           // the clean-up removes it
    kRefused,         // the safety rules refuse it (or it cannot be read); the clean-up skips it
    kPendingRestart,  // an earlier clean-up scheduled it for the next restart
};

struct Finding {
    std::string item;    // as the report names it: a path, a registry item, a process or service
    std::string target;  // what the clean-up acts on where that differs: a service's name
    FindingState state = FindingState::kFound;
    std::string reason;  // why it is refused or pending

    static Finding Found(const std::string& item, const std::string& target = std::string());
    static Finding Judged(const SafetyVerdict& verdict, const std::string& item);
    static Finding Pending(const std::string& item, const std::string& reason);

    bool ToBeRemoved() const { return state == FindingState::kFound; }
    const std::string& Target() const { return target.empty() ? item : target; }
    // The text a user reads: the item, marked with the reason when it is not to be removed.
    std::string Shown() const;
};

using FindingList = std::vector<Finding>;

// A file or folder found (a path as the machine names it): refused when the safety rules say so,
// pending when an earlier clean-up scheduled it for the next restart, found otherwise.
Finding FileFinding(const SafetyVerdict& verdict, const std::string& path);
