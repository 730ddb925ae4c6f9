#include "scheduled_tasks.h"

#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>
#include <windows.h>

#include "file_system.h"
#include "known_folders.h"
#include "machine_views.h"
#include "win32/ansi_text.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

// A string the Task Scheduler takes or gives, freed when it goes.
class Bstr {
public:
    explicit Bstr(const std::string& ansi = std::string()) {
        const std::wstring wide = WideFromAnsi(ansi);
        text_ = SysAllocString(wide.c_str());
    }
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return text_; }
    BSTR* Out() {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }
    std::string Ansi() const { return text_ ? AnsiFromWide(text_) : std::string(); }

private:
    BSTR text_ = nullptr;
};

// The 1-based position that the Task Scheduler's collections take as a VARIANT.
VARIANT ItemIndex(LONG index) {
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = index;
    return which;
}

bool Connect(ComPointer<ITaskService>& service, std::string* failure) {
    HRESULT status = CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                      service.Receive());
    if (SUCCEEDED(status)) {
        VARIANT empty;
        VariantInit(&empty);
        status = service->Connect(empty, empty, empty, empty);
    }
    if (FAILED(status) && failure) *failure = "任务计划程序不可用 (状态 " + std::to_string(static_cast<unsigned long>(status)) + ")";
    return SUCCEEDED(status);
}

StringList ActionPrograms(IRegisteredTask* task) {
    StringList programs;
    ComPointer<ITaskDefinition> definition;
    ComPointer<IActionCollection> actions;
    LONG count = 0;
    if (FAILED(task->get_Definition(definition.Out())) || FAILED(definition->get_Actions(actions.Out())) ||
        FAILED(actions->get_Count(&count)))
        return programs;
    for (LONG index = 1; index <= count; ++index) {
        ComPointer<IAction> action;
        ComPointer<IExecAction> exec;
        Bstr path;
        if (SUCCEEDED(actions->get_Item(index, action.Out())) &&
            SUCCEEDED(action->QueryInterface(IID_IExecAction, exec.Receive())) && SUCCEEDED(exec->get_Path(path.Out())) &&
            !path.Ansi().empty())
            programs.push_back(ExpandedText(path.Ansi()));
    }
    return programs;
}

void ListFolder(ITaskFolder* folder, std::vector<ScheduledTask>& tasks) {
    ComPointer<IRegisteredTaskCollection> collection;
    LONG count = 0;
    if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, collection.Out())) && SUCCEEDED(collection->get_Count(&count))) {
        for (LONG index = 1; index <= count; ++index) {
            ComPointer<IRegisteredTask> task;
            Bstr path;
            if (FAILED(collection->get_Item(ItemIndex(index), task.Out())) || FAILED(task->get_Path(path.Out()))) continue;
            tasks.push_back({path.Ansi(), ActionPrograms(task.Get())});
        }
    }
    ComPointer<ITaskFolderCollection> folders;
    if (FAILED(folder->GetFolders(0, folders.Out())) || FAILED(folders->get_Count(&count))) return;
    for (LONG index = 1; index <= count; ++index) {
        ComPointer<ITaskFolder> sub_folder;
        if (SUCCEEDED(folders->get_Item(ItemIndex(index), sub_folder.Out()))) ListFolder(sub_folder.Get(), tasks);
    }
}

}  // namespace

std::vector<ScheduledTask> ListScheduledTasks(std::string* failure) {
    std::vector<ScheduledTask> tasks;
    ComPointer<ITaskService> service;
    if (!Connect(service, failure)) return tasks;
    ComPointer<ITaskFolder> root;
    const Bstr root_path("\\");
    if (SUCCEEDED(service->GetFolder(root_path.Get(), root.Out()))) ListFolder(root.Get(), tasks);
    return tasks;
}

bool DeleteScheduledTask(const std::string& path, std::string* failure) {
    const std::size_t cut = path.rfind('\\');
    if (cut == std::string::npos || cut + 1 == path.size()) {
        if (failure) *failure = "不是任务路径: " + path;
        return false;
    }
    ComPointer<ITaskService> service;
    if (!Connect(service, failure)) return false;
    ComPointer<ITaskFolder> folder;
    const Bstr folder_path(cut == 0 ? std::string("\\") : path.substr(0, cut)), name(path.substr(cut + 1));
    HRESULT status = service->GetFolder(folder_path.Get(), folder.Out());
    if (SUCCEEDED(status)) status = folder->DeleteTask(name.Get(), 0);
    if (FAILED(status) && status != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
        if (failure) *failure = "状态 " + std::to_string(static_cast<unsigned long>(status));
        return false;
    }
    return true;
}

std::string ScheduledTaskFile(const std::string& path) {
    const std::string file = JoinPath(MachineWindowsFolder(), "System32\\Tasks") + path;
    return FileExists(AccessPathOf(file)) ? file : std::string();
}
