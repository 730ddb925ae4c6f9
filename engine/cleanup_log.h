// The clean-up log's lines: each keeps its prefix when the item is gone and says plainly when it
// is not, so the log never reports a failure as done.
#pragma once

#include <string>

#include "removal.h"

extern const char kSkippedPrefix[];        // "已跳过受保护项目: "
extern const char kGonePrefix[];           // "已不存在, 无需清理: "
extern const char kAlreadyScheduledPrefix[];

// The line for an item's outcome: done_prefix + item when removed, failed_prefix when it is still
// there, and the shared prefixes for a refusal, a partial key, a missing backup or a restart.
std::string CleanupOutcomeLine(const char* done_prefix, const char* failed_prefix, const RemovalOutcome& outcome,
                               const std::string& item);
