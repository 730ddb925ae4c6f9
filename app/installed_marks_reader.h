// The software page's installed marks, read on a thread of their own (background_reads.h): each
// read works on copies of the working folder, the type and the catalogue lines, so the engine
// stays free.
#pragma once

#include <string>
#include <vector>

#include "background_reads.h"
#include "installed_marks.h"
#include "registry_view.h"
#include "splitters.h"

class InstalledMarksReader : public BackgroundReads<std::vector<bool>> {
public:
    // One mark per catalogue line when done; see BackgroundReads::Start.
    bool Start(HWND window, UINT message, const std::string& work_folder, const std::string& type,
               const StringList& catalogue, RegistryView view) {
        return BackgroundReads::Start(window, message, [=] { return InstalledMarksOf(work_folder, type, catalogue, view); });
    }
};
