// The leftover scan: one walk of the machine for every program of a batch. It looks where
// programs leave things (both Program Files, every user's AppData, ProgramData, the Start menus
// and desktops, the Software keys of the machine in both views and of every user) for items
// named by a program's names, and through the places that point at files (shortcuts, Run
// entries, App Paths, services, COM classes) for items that point into its folders; and at the
// program's own registration and Windows Installer's keys for its product. Every item found is
// judged by the safety guard of its own program.
#pragma once

#include <vector>

#include "leftover.h"

// Reads the program's names, its program files and its folders; call before its uninstaller runs.
LeftoverTarget PrepareLeftoverTarget(const InstalledProgram& program);

// others: the machine's registrations as they are now; the targets' own registrations among
// them (by id) are left out, every other one is another program whose names and folders are not
// taken. One entry per target, in order.
std::vector<ProgramLeftovers> FindLeftovers(const std::vector<LeftoverTarget>& targets,
                                            const InstalledPrograms& others);

// Whether item, a folder or "ROOT|key" that the signature database names for the program, is its
// publisher's folder or key and holds a sub-folder or sub-key named by none of the program's
// names: another product of the publisher shares it, so it is left alone, as the scan leaves it.
bool IsSharedPublisherContainer(const LeftoverTarget& target, const std::string& item);
