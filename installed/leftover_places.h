// Where the leftover scan looks: the folders and keys below which programs keep their own, the
// shortcuts of the Start menus and desktops, the registry's references to program files, and
// Windows Installer's keys of a product.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "splitters.h"

// Both Program Files, ProgramData, every user's AppData (Roaming, Local, LocalLow), the Start
// menus' program folders and the desktops, as the machine names them; each once, existing ones.
StringList LeftoverFolderRoots();
// HKLM\SOFTWARE in both views and every user's Software key, "ROOT|path" in the machine view.
StringList LeftoverKeyRoots();
// Calls visit for every entry of folder (a path as the machine names it) but "." and "..", with
// the entry's path and whether it is a folder to descend into (a real one, no junction).
void ForEachFolderEntry(const std::string& folder,
                        const std::function<void(const std::string& path, bool descend)>& visit);

// Every shortcut (.lnk) in the Start menus and on the desktops, of all users and each user's.
StringList ShortcutFiles();

// A registry item that names a program file.
struct FileReference {
    std::string item;     // "ROOT|key" or "ROOT|key|value" in the machine view
    std::string command;  // the command or path it holds
    bool component = false;  // a COM class
};
// The Run and RunOnce entries, App Paths and COM classes of the machine (both views) and of
// every user.
std::vector<FileReference> FileReferences();

// A registry item that names a COM class: a shell extension's approval, handler or entry.
struct ClassReference {
    std::string item;   // "ROOT|key" or "ROOT|key|value" in the machine view
    std::string clsid;  // "{...}", upper case
};
// The shell extensions of the machine (both views) and of every user: the approvals, icon
// overlays, Browser Helper Objects, delay-loaded shell services, and the context-menu,
// property-sheet, drag-and-drop, copy-hook and column handlers of files, folders and drives.
std::vector<ClassReference> ShellExtensionReferences();

// Windows Installer's keys of the product that exist: its product and feature registrations,
// per machine and per user, its install properties, and its upgrade code's key (its value when
// the key names other products too).
StringList InstallerProductKeys(const std::string& product_code);
