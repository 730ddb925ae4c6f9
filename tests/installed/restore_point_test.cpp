// A restore point is asked for and the answer logged, whether or not this system offers them
// (Wine's System Restore refuses, Windows Server has none): never a crash, never a silent result.
#include <string>

#include "check.h"
#include "restore_point.h"

TEST(ARestorePointIsMadeOrTheLogSaysWhyNot) {
    const RestorePointResult result = MakeRestorePoint("Kestrune 卸载测试");
    CHECK(!result.log_line.empty());
    const std::string expected_start = result.made ? "已创建系统还原点: " : "系统还原点未创建: ";
    CHECK_EQ(result.log_line.substr(0, expected_start.size()), expected_start);
}
