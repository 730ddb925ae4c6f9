/*
 * Creates files, folders, registry values, shortcuts and scheduled tasks for the tests, and
 * records at each call what it must remove. The destructor undoes them in a fixed order: tasks,
 * values in shared keys, owned keys with everything below them, files, and then the outermost
 * folders it created. Registry writes and deletions here use the view given by MachineViewFlag.
 * For owned registrations, callers name a top key, so one deletion clears everything below it,
 * while a value in a shared key is deleted on its own.
 */
#include "planted_program.h"

#include "check.h"
#include "file_system.h"
#include "machine_views.h"
#include "registry_access.h"
#include "scheduled_tasks.h"
#include "shared_location_keys.h"
#include "shortcut_writer.h"
#include "win32/bstr.h"
#include "win32/handles.h"

namespace {

// The first folder of path's parents that does not exist yet; empty when all do.
std::string FirstMissingFolder(const std::string& path) {
    std::string missing;
    // The loop stops at the first folder that exists, at a path of three characters or fewer such
    // as C:\, or when no separator is left. For C:\PF\A\B with only C:\PF existing, it records
    // C:\PF\A\B, then C:\PF\A, then stops, and returns C:\PF\A, the outermost folder to be
    // created.
    for (std::string folder = path; LastSeparator(folder) != std::string::npos && folder.size() > 3;
         folder = folder.substr(0, LastSeparator(folder))) {
        if (DirectoryExists(folder)) break;
        missing = folder;
    }
    return missing;
}

// The key with everything below it, in the machine view.
void DeleteKeyTree(HKEY root, const std::string& path) {
    RegistryKey key;
    if (key.Open(root, path.c_str(), KEY_READ | MachineViewFlag()) != ERROR_SUCCESS) return;
    // Counts down so deletions do not shift the indexes still to be read. The subkeys are deleted
    // first because a key can only be deleted once it has no subkeys.
    for (DWORD index = CountSubKeys(key); index-- > 0;) {
        const std::string name = SubKeyNameAt(key, index);
        if (!name.empty()) DeleteKeyTree(root, path + "\\" + name);
    }
    // The handle is closed before the key it refers to is deleted.
    key.Close();
    DeleteKeyInView(root, path, MachineViewFlag());
}

void SetString(HKEY root, const std::string& key_path, const std::string& name, const std::string& text) {
    CHECK_EQ(SetStringValue(root, key_path, name, text, MachineViewFlag()), static_cast<LONG>(ERROR_SUCCESS));
}

// The task folder at path, made when missing.
bool OpenTaskFolder(ITaskService* service, const std::string& path, ComPointer<ITaskFolder>& folder) {
    // GetFolder opens an existing folder. Otherwise the folder is created from the root with the
    // full path and an empty security descriptor.
    if (SUCCEEDED(service->GetFolder(Bstr(path).Get(), folder.Out()))) return true;
    ComPointer<ITaskFolder> root;
    VARIANT none;
    VariantInit(&none);
    return SUCCEEDED(service->GetFolder(Bstr("\\").Get(), root.Out())) &&
           SUCCEEDED(root->CreateFolder(Bstr(path).Get(), none, folder.Out()));
}

void DeleteTask(const std::string& folder, const std::string& name) {
    ComPointer<ITaskService> service;
    ComPointer<ITaskFolder> root;
    if (!ConnectTaskScheduler(service, nullptr)) return;
    DeleteScheduledTask(folder + "\\" + name, nullptr);
    // The result is ignored, so a folder that still holds another task, such as \Marrowby Labs
    // while the Sketch task exists, stays.
    if (SUCCEEDED(service->GetFolder(Bstr("\\").Get(), root.Out()))) root->DeleteFolder(Bstr(folder).Get(), 0);
}

}  // namespace

REGSAM MachineViewFlag() { return IsWindows64Bit() ? KEY_WOW64_64KEY : 0; }

PlantedProgram::~PlantedProgram() {
    // Tasks go first, while their folders may still be deleted, and files before folders. Values
    // are deleted only when their key opens, and a key deleted twice is skipped because Open
    // fails.
    for (const auto& task : tasks_) DeleteTask(task.first, task.second);
    for (const PlantedValue& value : values_) {
        RegistryKey key;
        if (key.Open(value.root, value.key_path.c_str(), KEY_SET_VALUE | MachineViewFlag()) == ERROR_SUCCESS)
            RegDeleteValueA(key.Get(), value.name.c_str());
    }
    for (const auto& key : keys_) DeleteKeyTree(key.first, key.second);
    for (const std::string& file : files_) DeleteFileA(file.c_str());
    for (const std::string& folder : folders_) DeleteFolderTree(folder);
}

void PlantedProgram::File(const std::string& path) {
    // A trailing separator asks for a folder. Only the outermost missing folder is recorded, since
    // deleting its tree removes everything made inside it. A file goes on the list only when its
    // folder already existed, and an existing folder is not recorded at all.
    const bool folder = EndsWithSeparator(path);
    const std::string target = WithoutTrailingSeparators(path);
    const std::string missing = FirstMissingFolder(folder ? target : target.substr(0, LastSeparator(target)));
    if (!missing.empty()) folders_.push_back(missing);
    else if (!folder) files_.push_back(target);
    CHECK(CreateDirectories(folder ? target : target.substr(0, LastSeparator(target))));
    if (!folder) {
        // CREATE_ALWAYS leaves an empty file, replacing any earlier one, and KernelHandle closes
        // it.
        KernelHandle file(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        CHECK(file.IsOpen());
    }
}

void PlantedProgram::Value(HKEY root, const std::string& top_key_path, const std::string& key_path,
                           const std::string& name, const std::string& text) {
    // The same top key may be recorded more than once; DeleteKeyTree returns at once for a key
    // already gone.
    keys_.push_back({root, top_key_path});
    SetString(root, key_path, name, text);
}

void PlantedProgram::ValueInSharedKey(HKEY root, const std::string& key_path, const std::string& name,
                                      const std::string& text) {
    values_.push_back({root, key_path, name});
    SetString(root, key_path, name, text);
}

void PlantedProgram::Shortcut(const std::string& path, const std::string& target) {
    // The trailing separator makes File create the shortcut's folder. The shortcut's working
    // folder is the target's folder.
    File(path.substr(0, LastSeparator(path) + 1));
    files_.push_back(path);
    CHECK(WriteShortcut(path, target, target.substr(0, LastSeparator(target))));
}

void PlantedProgram::Task(const std::string& folder, const std::string& name, const std::string& program) {
    // Recorded before anything is created, so a failure part-way is still cleaned up.
    tasks_.push_back({folder, name});
    ComPointer<ITaskService> service;
    std::string failure;
    CHECK(ConnectTaskScheduler(service, &failure));
    ComPointer<ITaskFolder> task_folder;
    CHECK(service.IsSet() && OpenTaskFolder(service.Get(), folder, task_folder));
    if (!task_folder.IsSet()) return;
    // The task is disabled, so it never starts the program.
    const std::string definition =
        "<?xml version=\"1.0\"?>\r\n<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
        "<Settings><Enabled>false</Enabled></Settings><Actions Context=\"Author\"><Exec><Command>" + program +
        "</Command></Exec></Actions></Task>\r\n";
    VARIANT none;
    VariantInit(&none);
    ComPointer<IRegisteredTask> registered;
    const HRESULT status = task_folder->RegisterTask(Bstr(name).Get(), Bstr(definition).Get(), TASK_CREATE_OR_UPDATE,
                                                     none, none, TASK_LOGON_NONE, none, registered.Out());
    // The definition file as Windows writes it, UTF-16 with its mark: Wine 8 leaves the actions out
    // of the file it writes.
    const std::wstring wide = L"\xFEFF" + WideFromAnsi(definition);
    // The definition file is overwritten after RegisterTask so that it holds the actions. The byte
    // count includes the byte order mark at two bytes per wchar_t.
    const std::string file = ScheduledTaskFile(folder + "\\" + name);
    KernelHandle output(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    CHECK(output.IsOpen() && WriteFile(output.Get(), wide.data(), static_cast<DWORD>(wide.size() * sizeof(wchar_t)),
                                       &written, nullptr));
    // The registration status is checked last, after the file is written, with the HRESULT in the
    // failure's context.
    check::Context step("RegisterTask " + std::to_string(static_cast<unsigned long>(status)));
    CHECK(SUCCEEDED(status));
}
