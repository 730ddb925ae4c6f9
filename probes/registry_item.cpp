/*
 * Splits a registry item or a database record into bar-separated fields and checks them in one
 * shared routine, ParseFields, which starts at field 0 for an item and at field 1 for a record.
 * Both entry points parse into a fresh RegistryItem and copy it out only on success, so a failure
 * leaves the caller's item and program key unchanged. Report then hands the fault back when a
 * pointer is given.
 */
#include "registry_item.h"

#include "text_rules.h"

namespace {

// Fields root, key path and optional value name, starting at fields[first].
RegistryItemFault ParseFields(const StringList& fields, std::size_t first, RegistryItem& item) {
    // This counts the fields from first on. The guard stops the unsigned subtraction from wrapping
    // when there are fewer fields than first: an empty record with first 1 gives 0, then
    // kMissingKeyPath.
    const std::size_t count = fields.size() > first ? fields.size() - first : 0;
    if (count < 2) return RegistryItemFault::kMissingKeyPath;
    if (count > 3) return RegistryItemFault::kTooManyFields;
    const RegistryRoot* root = FindRegistryRoot(fields[first]);
    if (!root) return RegistryItemFault::kUnknownRoot;

    item.root_text = root->abbreviation;
    item.root = root->key;
    item.key_path = fields[first + 1];
    // count is 2 or 3 here. With three fields, an empty third field still names the default value.
    item.names_value = count == 3;
    item.value_name = item.names_value ? UnquotedValueName(fields[first + 2]) : std::string();
    return RegistryItemFault::kNone;
}

bool Report(RegistryItemFault found, RegistryItemFault* fault) {
    if (fault) *fault = found;
    return found == RegistryItemFault::kNone;
}

}  // namespace

const RegistryRoot* FindRegistryRoot(const std::string& text) {
    // Built on first use: the HKEY constants are casts, not constants, and items may be parsed
    // from other files' static initialisers.
    static const RegistryRoot roots[] = {
        {"HKLM", HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
        {"HKCU", HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
        {"HKU", HKEY_USERS, "HKEY_USERS"},
        {"HKCR", HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    };
    for (const RegistryRoot& root : roots)
        if (text == root.abbreviation) return &root;
    return nullptr;
}

bool ParseRegistryItem(const std::string& text, RegistryItem& item, RegistryItemFault* fault) {
    StringList fields;
    SplitByBar(text, fields);
    RegistryItem parsed;
    const RegistryItemFault found = ParseFields(fields, 0, parsed);
    if (found == RegistryItemFault::kNone) item = parsed;
    return Report(found, fault);
}

bool ParseRegistryRecord(const std::string& record, std::string& program_key, RegistryItem& item,
                         RegistryItemFault* fault) {
    StringList fields;
    SplitByBar(record, fields);
    RegistryItem parsed;
    const RegistryItemFault found = ParseFields(fields, 1, parsed);
    if (found == RegistryItemFault::kNone) {
        program_key = fields[0];
        item = parsed;
    }
    return Report(found, fault);
}
