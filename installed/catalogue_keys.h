// Which installed programs the signature database knows: a program's catalogue key is the one
// whose identification records name its display name, as the install-path discovery matches them.
#pragma once

#include <string>

#include "installed_programs.h"
#include "splitters.h"

// catalogue: the unfiltered catalogue lines of type ("KEY|NAME|..."), their records in
// work_folder. Sets catalogue_key of every program a key names and that has none yet.
void AddCatalogueKeys(InstalledPrograms& programs, const std::string& work_folder, const std::string& type,
                      const StringList& catalogue);
