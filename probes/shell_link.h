// Reading a shortcut (.lnk) through the shell's IShellLinkA. Needs COM initialised on the
// calling thread.
#pragma once

#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "win32/handles.h"

// The long forms of the shortcut's working directory and target. Both start empty; each stays
// empty when the shortcut cannot be read (COM not initialised, no such file, not a shortcut, a
// path of MAX_PATH characters or more) or what it names no longer exists.
void ResolveShellLink(const std::string& shortcut_path, std::string& working_directory, std::string& target);
// The target the shortcut holds, as written there, whether it still exists or not; empty when
// the shortcut cannot be read.
std::string ShellLinkTarget(const std::string& shortcut_path);

// ShellLinkTarget for many shortcuts, through one shell-link object made once.
class ShellLinkReader {
public:
    ShellLinkReader();
    std::string Target(const std::string& shortcut_path);

private:
    ComPointer<IShellLinkA> link_;
    ComPointer<IPersistFile> file_;
};
