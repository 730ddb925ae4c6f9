#include "scheduled_tasks.h"

#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>
#include <windows.h>

#include "file_system.h"
#include "known_folders.h"
#include "machine_views.h"
#include "task_definition.h"
#include "win32/bstr.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

// The Task Scheduler's folder of definition files, as the machine names it.
std::string TasksFolder() { return JoinPath(MachineWindowsFolder(), "System32\\Tasks"); }

// The text of a task's definition file as ANSI: Windows writes UTF-16, Wine UTF-8, each with its
// byte-order mark.
std::string DefinitionFileText(const std::string& task_path) {
    std::string bytes;
    if (!ReadWholeFile(AccessPathOf(TasksFolder() + task_path), bytes)) return std::string();
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        const std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return AnsiFromWide(wide);
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return AnsiFromWide(WideFromCodePage(bytes.substr(3), CP_UTF8));
    return bytes;
}

// The 1-based position that the Task Scheduler's collections take as a VARIANT.
VARIANT ItemIndex(LONG index) {
    VARIANT which;
    VariantInit(&which);
    which.vt = VT_I4;
    which.lVal = index;
    return which;
}

// Every task of a folder and of its sub-folders.
class TaskLister {
public:
    explicit TaskLister(std::vector<ScheduledTask>& tasks) : tasks_(tasks) {}

    void ListFolder(ITaskFolder* folder) {
        ComPointer<IRegisteredTaskCollection> collection;
        LONG count = 0;
        if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, collection.Out())) && SUCCEEDED(collection->get_Count(&count))) {
            for (LONG index = 1; index <= count; ++index) {
                ComPointer<IRegisteredTask> task;
                if (SUCCEEDED(collection->get_Item(ItemIndex(index), task.Out()))) Add(task.Get());
            }
        } else {
            ListTasksByFile(folder);
        }
        ComPointer<ITaskFolderCollection> folders;
        if (FAILED(folder->GetFolders(0, folders.Out())) || FAILED(folders->get_Count(&count))) return;
        for (LONG index = 1; index <= count; ++index) {
            ComPointer<ITaskFolder> sub_folder;
            if (SUCCEEDED(folders->get_Item(ItemIndex(index), sub_folder.Out()))) ListFolder(sub_folder.Get());
        }
    }

private:
    void Add(IRegisteredTask* task) {
        Bstr path;
        if (SUCCEEDED(task->get_Path(path.Out()))) tasks_.push_back({path.Ansi(), ActionPrograms(task)});
    }

    // Where a folder's tasks cannot be counted (Wine 8 has no count), each is opened by the name
    // of its definition file in the Task Scheduler's folder.
    void ListTasksByFile(ITaskFolder* folder) {
        Bstr folder_path;
        if (FAILED(folder->get_Path(folder_path.Out()))) return;
        const std::string below = folder_path.Ansi() == "\\" ? std::string() : folder_path.Ansi();
        WIN32_FIND_DATAA entry = {};
        FindHandle search(JoinPath(AccessPathOf(TasksFolder() + below), "*").c_str(), entry);
        if (!search.IsOpen()) return;
        do {
            ComPointer<IRegisteredTask> task;
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                SUCCEEDED(folder->GetTask(Bstr(entry.cFileName).Get(), task.Out())))
                Add(task.Get());
        } while (search.Next(entry));
    }

    // The program file of every action that starts one, from the task's definition as the Task
    // Scheduler gives it, else as its definition file holds it (Wine 8 keeps no action in the
    // definitions it hands out).
    static StringList ActionPrograms(IRegisteredTask* task) {
        Bstr xml, path;
        StringList commands;
        if (SUCCEEDED(task->get_Xml(xml.Out()))) commands = TaskCommands(xml.Ansi());
        if (commands.empty() && SUCCEEDED(task->get_Path(path.Out()))) commands = TaskCommands(DefinitionFileText(path.Ansi()));
        for (std::string& command : commands) command = ExpandedText(command);
        return commands;
    }

    std::vector<ScheduledTask>& tasks_;
};

}  // namespace

bool ConnectTaskScheduler(ComPointer<ITaskService>& service, std::string* failure) {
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

std::vector<ScheduledTask> ListScheduledTasks(std::string* failure) {
    std::vector<ScheduledTask> tasks;
    ComPointer<ITaskService> service;
    if (!ConnectTaskScheduler(service, failure)) return tasks;
    ComPointer<ITaskFolder> root;
    const Bstr root_path("\\");
    if (SUCCEEDED(service->GetFolder(root_path.Get(), root.Out()))) TaskLister(tasks).ListFolder(root.Get());
    return tasks;
}

bool DeleteScheduledTask(const std::string& path, std::string* failure) {
    const std::size_t cut = path.rfind('\\');
    if (cut == std::string::npos || cut + 1 == path.size()) {
        if (failure) *failure = "不是任务路径: " + path;
        return false;
    }
    ComPointer<ITaskService> service;
    if (!ConnectTaskScheduler(service, failure)) return false;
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
    const std::string file = TasksFolder() + path;
    return FileExists(AccessPathOf(file)) ? file : std::string();
}
