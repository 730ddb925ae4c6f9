/*
 * Gives installed programs the catalogue key the signature database uses for them. Each catalogue
 * line's first bar-separated field is taken as a key. CategoryRecordReader then fetches the
 * install-name records of all keys in one call. A program with a name and no key yet takes the key
 * of a line where one record's second field contains the upper-cased name.
 */
#include "catalogue_keys.h"

#include "category_files.h"
#include "category_record_reader.h"
#include "text_rules.h"

void AddCatalogueKeys(InstalledPrograms& programs, const std::string& work_folder, const std::string& type,
                      const StringList& catalogue) {
    if (catalogue.empty() || programs.empty()) return;
    // keys stays parallel to catalogue, so an index links a key to identification at the same
    // index. A line that does not split leaves an empty key in its place.
    StringList keys(catalogue.size()), fields;
    for (std::size_t line = 0; line < catalogue.size(); ++line)
        if (SplitByBar(catalogue[line], fields)) keys[line] = fields[0];
    // A program whose records cannot be read names nothing; its analysis reports the damage.
    std::vector<StringList> identification;
    try {
        identification = CategoryRecordReader(work_folder, type).RecordsOfKeys(keys, category::kInstallNames);
    } catch (const std::exception&) {
        return;
    }
    for (InstalledProgram& program : programs) {
        if (!program.catalogue_key.empty() || program.name.empty()) continue;
        const std::string name = UpperCased(program.name);
        for (std::size_t line = 0; line < keys.size() && line < identification.size(); ++line)
            for (const std::string& record : identification[line])
                if (SplitByBar(record, fields) && fields.size() >= 2 && ContainsExact(UpperCased(fields[1]), name)) {
                    program.catalogue_key = keys[line];
                    break;
                }
    }
}
