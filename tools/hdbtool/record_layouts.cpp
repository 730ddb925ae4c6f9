/*
 * Defines the record layouts of the database: MAPPED, the LI catalogue and the seven record
 * categories. Each layout gives a code, a file-name template, a minimum field count and a field
 * description. LayoutFault checks one record, already split on bars, against its layout. It checks
 * the field count and then field 1 according to the code: plain names without a backslash, CF
 * paths, registry roots, and for RN, also field 2.
 */
#include "record_layouts.h"

#include "category_files.h"
#include "cp936_text.h"
#include "fault_log.h"
#include "record_path_variables.h"

namespace {

// field_count is a minimum. LayoutFault rejects fewer fields but accepts more, so MAPPED may list
// any number of files after the key.
const CategoryLayout kMapped{"MAPPED", category::kMapped, 2, "key, category file names"};
const CategoryLayout kCatalogue{"LI", category::kCatalogue, 7,
                                "key, name, sub-type, version, Windows version, Windows version, 32/64-bit"};

// Backslashes are searched character by character: the trail byte of a double-byte character
// may be 0x5C without being one.
bool ContainsBackslash(const std::string& text) { return FindCharacter(text, '\\') != std::string::npos; }

// More than three characters are required, so path[1] and path[2] exist. "C:\\a" passes, while
// "C:a\\b" and "1:\\a" fail.
bool IsFullPath(const std::string& path) {
    const char drive = path.size() > 3 ? path[0] : '\0';
    return ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) && path[1] == ':' && path[2] == '\\';
}

bool IsRegistryRoot(const std::string& root) {
    return root == "HKLM" || root == "HKCU" || root == "HKU" || root == "HKCR";
}

}  // namespace

const CategoryLayout& MappedLayout() { return kMapped; }
const CategoryLayout& CatalogueLayout() { return kCatalogue; }

// The vector is built once, on first call. Its order decides which category RecordCategoryOf
// matches first and the order of KnownTags.
const std::vector<CategoryLayout>& RecordCategories() {
    static const std::vector<CategoryLayout> categories = {
        {"IDN", category::kInstallNames, 2, "key, installed display name"},
        {"FL", category::kFolders, 2, "key, folder name"},
        {"PR", category::kProcesses, 2, "key, process file name"},
        {"CF", category::kCoreFiles, 2, "key, full path of a core file"},
        {"IS", category::kDrivers, 2, "key, driver file name"},
        {"RAXC", category::kComServers, 2, "key, COM server module name"},
        {"RN", category::kRegistry, 3, "key, root, key path, optional value name"},
    };
    return categories;
}

// The catalogue is included so that source files may use the LI tag. MAPPED is not, so an
// "MAPPED:" line in a source file is an unknown category.
const CategoryLayout* FindSourceCategory(const std::string& code) {
    if (code == kCatalogue.code) return &kCatalogue;
    for (const CategoryLayout& layout : RecordCategories())
        if (code == layout.code) return &layout;
    return nullptr;
}

std::string DatabaseFileName(const CategoryLayout& layout, const std::string& type) {
    return CategoryName(layout.name_template, type) + ".hdb";
}

std::string LayoutFault(const CategoryLayout& layout, const StringList& fields) {
    const std::string code = layout.code;
    if (fields.size() < layout.field_count)
        return code + " record has " + std::to_string(fields.size()) + " field(s), its layout needs " +
               std::to_string(layout.field_count) + " (" + layout.fields + ")";
    // Every layout has a field_count of at least 2, and RN of 3, so once the count check passes,
    // fields[1] and, for RN, fields[2] exist.
    const std::string& first = fields[1];
    if ((code == "FL" || code == "PR" || code == "IS" || code == "RAXC") && ContainsBackslash(first))
        return code + " field 1 " + Quoted(first) + " must be a plain name without a backslash";
    if (code == "CF") {
        RecordPath path;
        std::string fault;
        if (!ParseRecordPath(first, path, fault)) return "CF field 1 " + Quoted(first) + ": " + fault;
        // A path beginning with a variable, such as %APPDATA%\\..., skips the drive-letter rule.
        if (!path.variable && !IsFullPath(first))
            return "CF field 1 " + Quoted(first) +
                   " must be a full path with a drive letter (C:\\...) or begin with a variable (%APPDATA%\\...)";
    }
    if (code == "RN" && !IsRegistryRoot(first))
        return "RN field 1 " + Quoted(first) + " must be a registry root: HKLM, HKCU, HKU or HKCR";
    if (code == "RN" && fields[2][0] == '\\')
        return "RN field 2 " + Quoted(fields[2]) + " must be a key path without a leading backslash";
    return "";
}
