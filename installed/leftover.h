// One leftover of an uninstalled program: what it is, how sure the scan is that it is the
// program's and why, and what the safety rules said of it.
#pragma once

#include <string>
#include <vector>

#include "installed_programs.h"
#include "leftover_names.h"
#include "splitters.h"

enum class LeftoverKind { kFolder, kFile, kRegistry, kShortcut, kService, kComponent, kTask };

// "dir", "file", "reg", "shortcut", "service", "com", "task": the console's words, as for the
// catalogue's traces.
const char* LeftoverKindName(LeftoverKind kind);

struct Leftover {
    LeftoverKind kind = LeftoverKind::kFolder;
    std::string item;  // a path as the machine names it, "ROOT|key[|value]" in the machine view, a
                       // service's name or a scheduled task's path ("\Folder\Name")
    Evidence evidence = Evidence::kProductName;
    bool refused = false;  // the safety rules refuse it: it is shown, never removed
    std::string refusal;

    Confidence Level() const { return RuleOf(evidence).level; }
    const char* Reason() const { return RuleOf(evidence).reason; }
};

// What the scan needs to know of a program, taken before its own uninstaller runs (which takes
// its registration and program files away).
struct LeftoverTarget {
    InstalledProgram program;
    ProgramNames names;
    StringList folders;  // its install folder and its uninstaller's, never a system one
    StringList canonical_folders;  // the same, canonical (path_identity.h)
};

struct ProgramLeftovers {
    InstalledProgram program;
    StringList own_names;  // the names its own values carry, for the safety guard
    std::vector<Leftover> items;  // highest confidence first
};
