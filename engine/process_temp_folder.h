// A folder of this process's own below the temporary folder, %TEMP%\<prefix>-<process id>, in
// which a front end keeps the engine's working folder: two front ends running at once (two
// windows, the window an update restarts beside the one still closing, a window and qxcli) never
// empty or remove each other's working files.
#pragma once

#include <string>

// The current process's folder, made when constructed and removed with all it holds when
// destroyed.
class ProcessTempFolder {
public:
    explicit ProcessTempFolder(const std::string& prefix);
    ~ProcessTempFolder();
    ProcessTempFolder(const ProcessTempFolder&) = delete;
    ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;

    // No trailing backslash; "" when the system names no temporary folder.
    const std::string& Path() const { return path_; }

private:
    const std::string path_;
};
