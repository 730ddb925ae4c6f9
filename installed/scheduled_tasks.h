// The Task Scheduler's tasks, through its own interface (ITaskService): every task in every
// folder, with the programs its actions start, and the deletion of one. Needs COM initialised on
// the calling thread.
#pragma once

#include <taskschd.h>

#include <string>
#include <vector>

#include "splitters.h"
#include "win32/handles.h"

struct ScheduledTask {
    std::string path;      // "\Folder\Name", as the Task Scheduler names it
    StringList programs;   // the program file of every action that starts a program
};

// The Task Scheduler of this machine, connected; false with the reason when it cannot be reached.
bool ConnectTaskScheduler(ComPointer<ITaskService>& service, std::string* failure);

// Every task, hidden ones included, in every folder; empty when the Task Scheduler cannot be
// reached (failure says why when given).
std::vector<ScheduledTask> ListScheduledTasks(std::string* failure = nullptr);

// Deletes the task; false with the reason when it is still there.
bool DeleteScheduledTask(const std::string& path, std::string* failure);

// The task's definition file in the Task Scheduler's folder (<system>\Tasks\Folder\Name), which
// a backup keeps; empty when there is none.
std::string ScheduledTaskFile(const std::string& path);
