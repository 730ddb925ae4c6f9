/*
 * Turns an installed program's fields into the texts of its list cells, decides which programs a
 * search keeps, and gives each column a text to sort by. ShownPrograms ties these together: it
 * keeps the programs MatchesInstalledSearch accepts and has KeptAndSorted order them by
 * InstalledSortText. That is InstalledCell's text for every column but the size.
 */
#include "installed_view.h"

#include <cstdio>

#include "catalogue_view.h"
#include "text_rules.h"

std::string SizeText(unsigned long size_kb) {
    if (size_kb == 0) return "";
    // Sizes under a megabyte stay whole kilobytes. From 1024 up the value is divided into
    // megabytes with one decimal, so 1536 KB shows "1.5 MB".
    if (size_kb < 1024) return std::to_string(size_kb) + " KB";
    const char* unit = "MB";
    double size = size_kb / 1024.0;
    // A size that would show as "1024.0 MB" is a gigabyte.
    if (size >= 1023.95) {
        // For example, 1048525 KB is 1023.95 MB, which passes the test, and becomes 0.99995 GB,
        // printed "1.0 GB".
        size /= 1024;
        unit = "GB";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", size, unit);
    return text;
}

std::string DateText(const std::string& install_date) {
    // Only exactly eight digits are reformatted. Any other length, or any non-digit, returns the
    // registered text untouched, so an empty date stays empty.
    if (install_date.size() != 8 || install_date.find_first_not_of("0123456789") != std::string::npos)
        return install_date;
    return install_date.substr(0, 4) + "-" + install_date.substr(4, 2) + "-" + install_date.substr(6, 2);
}

std::string InstalledCell(const InstalledProgram& program, int column) {
    switch (column) {
        case kInstalledNameColumn: return program.name;
        case kInstalledPublisherColumn: return program.publisher;
        case kInstalledVersionColumn: return program.version;
        case kInstalledFolderColumn: return program.folder;
        case kInstalledSizeColumn: return SizeText(program.size_kb);
        case kInstalledDateColumn: return DateText(program.install_date);
        case kInstalledFamilyColumn:
            return program.family == InstallerFamily::kOther ? "其他" : FamilyName(program.family);
        case kInstalledCatalogueColumn: return program.catalogue_key;
        default: return "";
    }
}

std::string InstalledSortText(const InstalledProgram& program, int column) {
    // The size's cell text would sort "900 KB" after "1.5 MB", because runs of digits compare by
    // value. Its kilobytes as digits put 900 before 1536, and unknown sizes (0) first when
    // ascending.
    return column == kInstalledSizeColumn ? std::to_string(program.size_kb) : InstalledCell(program, column);
}

bool MatchesInstalledSearch(const InstalledProgram& program, const std::string& search) {
    // Trimmed once here, so each of the three fields is searched with the same needle.
    const std::string needle = Trimmed(search);
    return ContainsSearchText(program.name, needle) || ContainsSearchText(program.publisher, needle) ||
           ContainsSearchText(program.catalogue_key, needle);
}

std::vector<const InstalledProgram*> ShownPrograms(const InstalledPrograms& programs, const std::string& search,
                                                   const SortOrder& order) {
    return KeptAndSorted(
        programs, [&](const InstalledProgram& program) { return MatchesInstalledSearch(program, search); },
        InstalledSortText, order);
}
