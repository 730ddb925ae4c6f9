#include "restore_point.h"

#include <windows.h>
#include <objbase.h>
#include <srrestoreptapi.h>

#include <cwchar>

#include "module_cache.h"
#include "win32/ansi_text.h"
#include "win32/handles.h"

namespace {

using SetRestorePointFunction = BOOL(WINAPI*)(PRESTOREPOINTINFOW, PSTATEMGRSTATUS);

RESTOREPOINTINFOW RestorePointInfo(DWORD event, INT64 sequence, const std::wstring& description) {
    RESTOREPOINTINFOW info = {};
    info.dwEventType = event;
    info.dwRestorePtType = APPLICATION_UNINSTALL;
    info.llSequenceNumber = sequence;
    std::wcsncpy(info.szDescription, description.c_str(), MAX_DESC_W - 1);
    return info;
}

}  // namespace

RestorePointResult MakeRestorePoint(const std::string& description) {
    RestorePointResult result;
    // Loaded at run time: Windows Server and Windows PE have no System Restore, and the shipped
    // program must start there too.
    const auto set_restore_point =
        AsFunction<SetRestorePointFunction>(GetModuleProc("srclient.dll", "SRSetRestorePointW"));
    if (!set_restore_point) {
        result.log_line = "系统还原点未创建: 此系统不提供还原点 (srclient.dll 无 SRSetRestorePointW)";
        return result;
    }
    // System Restore talks to its service through COM.
    const ComApartment com;
    const std::wstring wide_description = WideFromAnsi(description);
    RESTOREPOINTINFOW begin = RestorePointInfo(BEGIN_SYSTEM_CHANGE, 0, wide_description);
    STATEMGRSTATUS status = {};
    if (!set_restore_point(&begin, &status)) {
        // ERROR_SERVICE_DISABLED (1058): System Restore is turned off.
        result.log_line = "系统还原点未创建: 状态 " + std::to_string(status.nStatus);
        return result;
    }
    // The point records the machine as it is now: the change it brackets ends at once.
    RESTOREPOINTINFOW end = RestorePointInfo(END_SYSTEM_CHANGE, status.llSequenceNumber, wide_description);
    STATEMGRSTATUS end_status = {};
    set_restore_point(&end, &end_status);
    result.made = true;
    result.log_line = "已创建系统还原点: " + description;
    return result;
}
