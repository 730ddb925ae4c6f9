// The software page's list of installed programs as the user sees it: the cells of each
// program's row, the search that narrows the rows, and their order.
#pragma once

#include <string>
#include <vector>

#include "installed_programs.h"
#include "list_sort.h"

// The installed list's columns, in order.
enum InstalledColumn {
    kInstalledNameColumn,
    kInstalledPublisherColumn,
    kInstalledVersionColumn,
    kInstalledFolderColumn,
    kInstalledSizeColumn,
    kInstalledDateColumn,
    kInstalledFamilyColumn,
    kInstalledCatalogueColumn,
    kInstalledColumns
};

// "0 KB" .. "1023 KB", "1.5 MB", "2.3 GB"; empty for an unknown size (0).
std::string SizeText(unsigned long size_kb);
// "20240501" -> "2024-05-01"; anything else as registered.
std::string DateText(const std::string& install_date);

// The text of the program's cell in the column: the family by its name ("其他" for the rest),
// the database column the program's catalogue key.
std::string InstalledCell(const InstalledProgram& program, int column);
// What the column sorts by: the size by its number of kilobytes, the others by their text.
std::string InstalledSortText(const InstalledProgram& program, int column);

// The search (blanks around it ignored) is empty, or the program's name, publisher or catalogue
// key contains it (as the catalogue's search matches).
bool MatchesInstalledSearch(const InstalledProgram& program, const std::string& search);

// The programs that match the search, sorted by the order's column.
std::vector<const InstalledProgram*> ShownPrograms(const InstalledPrograms& programs, const std::string& search,
                                                   const SortOrder& order);
