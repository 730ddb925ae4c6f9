// The installed list's cells, search and order: sizes and dates as a reader expects them, sizes
// sorted by their number rather than their text, and the search by name, publisher or key.
#include <string>
#include <vector>

#include "check.h"
#include "installed_view.h"

namespace {

// Fills only the fields the list shows, searches or sorts. The id is "HKLM|" plus the name, so
// each test program has a distinct id.
InstalledProgram Program(const std::string& name, const std::string& publisher, unsigned long size_kb,
                         const std::string& key = "") {
    InstalledProgram program;
    program.id = "HKLM|" + name;
    program.name = name;
    program.publisher = publisher;
    program.size_kb = size_kb;
    program.catalogue_key = key;
    return program;
}

std::vector<std::string> Names(const std::vector<const InstalledProgram*>& shown) {
    std::vector<std::string> names;
    for (const InstalledProgram* program : shown) names.push_back(program->name);
    return names;
}

}  // namespace

// Sizes are in kilobytes. Zero shows as empty, below 1024 shows as KB, and above that as MB or GB
// with one decimal. 1048524 KB is 1023.95 MB and shows as "1023.9 MB", while 1048575 KB would
// round to 1024.0 MB and is shown as "1.0 GB" instead.
TEST(SizesAndDatesReadAsAReaderExpects) {
    const struct {
        unsigned long size_kb;
        const char* text;
    } sizes[] = {{0, ""}, {1, "1 KB"}, {1023, "1023 KB"}, {1024, "1.0 MB"}, {1536, "1.5 MB"},
                 {1048524, "1023.9 MB"}, {1048575, "1.0 GB"}, {1048576, "1.0 GB"}};
    for (const auto& size : sizes) {
        CONTEXT(std::to_string(size.size_kb));
        CHECK_EQ(SizeText(size.size_kb), std::string(size.text));
    }
    // Only an eight-digit date is split into year, month and day; one of seven digits, with dashes
    // already, or with the letter O in it is shown unchanged.
    const struct {
        const char* registered;
        const char* shown;
    } dates[] = {{"20240501", "2024-05-01"}, {"", ""}, {"2024-5-1", "2024-5-1"}, {"2024050", "2024050"},
                 {"2024O501", "2024O501"}};
    for (const auto& date : dates) {
        CONTEXT(date.registered);
        CHECK_EQ(DateText(date.registered), std::string(date.shown));
    }
}

TEST(SizesSortByTheirNumberAndTheSearchTakesNamePublisherAndKey) {
    const InstalledPrograms programs = {Program("Gamma", "Quernstone", 12 * 1024), Program("Alpha", "Fernwick Labs", 900),
                                        Program("Beta", "Quernstone", 0, "KBETA"), Program("Delta", "Tallowmere", 900)};
    SortOrder by_size;
    // A first click sorts ascending by the kilobyte number, so Beta's 0 comes first; Alpha and
    // Delta, both 900, keep their listed order.
    by_size.ClickOn(kInstalledSizeColumn);
    // 900 KB before 12.0 MB; equal sizes keep the listed order, reversed with the rest.
    CHECK_EQ(Names(ShownPrograms(programs, "", by_size)), (std::vector<std::string>{"Beta", "Alpha", "Delta", "Gamma"}));
    // A second click on the same column reverses the whole order, ties included, so Delta now
    // comes before Alpha.
    by_size.ClickOn(kInstalledSizeColumn);
    CHECK_EQ(Names(ShownPrograms(programs, "", by_size)), (std::vector<std::string>{"Gamma", "Delta", "Alpha", "Beta"}));

    // A default order keeps the programs as given, which lets the search results be compared in
    // listed order.
    const SortOrder listed;
    // The search is trimmed and ignores letter case, and it matches part of the name, the
    // publisher or the catalogue key. "kbeta" finds Beta only by its key, and "Omega" gives an
    // empty list.
    const struct {
        const char* search;
        std::vector<std::string> shown;
    } searches[] = {
        {"", {"Gamma", "Alpha", "Beta", "Delta"}},
        {"  quernSTONE ", {"Gamma", "Beta"}},
        {"kbeta", {"Beta"}},
        {"lph", {"Alpha"}},
        {"Omega", {}},
    };
    for (const auto& search : searches) {
        CONTEXT(search.search);
        CHECK_EQ(Names(ShownPrograms(programs, search.search, listed)), search.shown);
    }
}
