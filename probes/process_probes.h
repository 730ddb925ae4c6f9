// Process lookup and termination by executable name: the bare file name the process snapshot
// gives, compared by the same-name rule after both are trimmed (any ASCII letter case, blanks
// around it ignored). A name that holds a folder never matches.
#pragma once

#include <string>
#include <vector>

// One running process: its id, taken once from a snapshot, and the full path of its image (empty
// when the system does not tell).
struct RunningProcess {
    unsigned long id = 0;
    std::string image_path;
};

// Every running process of that name, each with its image, from one snapshot.
std::vector<RunningProcess> RunningProcessesNamed(const std::string& name);

// Ends the process of that id and waits a few seconds at most for it to go. True when it has
// ended (also on its own since the snapshot); false when it could not be opened, terminated or
// did not end in time. The caller has asked the safety guard about its image.
bool EndProcessById(unsigned long id);

bool IsProcessRunning(const std::string& name);

// The full path of the image of the first running process of that name; empty when none runs or
// the system does not tell.
std::string ProcessImagePath(const std::string& name);

// Ends the first running process of that name (further instances keep running) and waits a
// few seconds at most for it to go. True when no process of that name ran or the one found has
// ended; false when it could not be opened, terminated, or did not end in time, and for the
// system's own processes, which are never ended.
bool KillProcessByName(const std::string& name);
