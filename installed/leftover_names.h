// The names by which a program's leftovers are recognised, and the confidence each kind of
// evidence gives: portable rules, in one table, for the leftover scan.
#pragma once

#include <string>
#include <vector>

#include "splitters.h"

enum class Confidence { kLow, kMedium, kHigh };

// "high", "medium", "low" (the console's words); false for anything else.
const char* ConfidenceWord(Confidence level);
bool ParseConfidence(const std::string& word, Confidence& level);
// "高", "中", "低".
const char* ConfidenceText(Confidence level);

// Why an item is taken for the program's: one row of the evidence table.
enum class Evidence {
    kSignature,          // the signature database's analysis of the program found it: certain
    kRegistration,       // its own uninstall registration
    kInstallerProduct,   // Windows Installer's keys for its product code
    kRegisteredFolder,   // its install or uninstaller folder, as registered
    kInsideFolder,       // names a file inside its registered folders (a shortcut, Run entry, service ...)
    kPublisherAndName,   // named by its product name inside a folder or key named by its publisher
    kProductName,        // named by its product name
    kPublisherFolder,    // its publisher's folder or key, holding nothing of another product
    kRegistrationName,   // named like its uninstall key
    kExecutableName,     // named like one of its program files
};

struct EvidenceRule {
    Evidence evidence;
    Confidence level;
    const char* reason;  // shown beside the item
};

const EvidenceRule& RuleOf(Evidence evidence);

// The names a program is known by.
struct ProgramNames {
    std::string product;      // the display name without its version and platform words
    std::string publisher;    // the publisher without "Inc", "Ltd" and the like
    StringList executables;   // its program files' names without ".exe", generic ones left out
    std::string key_name;     // its uninstall key's name, unless that is a product code
};

// "Brightfern 记事本 2.1.0 (x64)" -> "Brightfern 记事本": trailing version numbers ("2.1", "v3",
// "2024"), platform words ("x64", "64-bit", "(32 位)") and the brackets around them go.
std::string ProductNameOf(const std::string& display_name);
// "Quillmoss Software, Inc." -> "Quillmoss Software": legal suffixes ("Inc", "Ltd", "LLC",
// "GmbH", "Corp", "Corporation", "Co", "Limited", "有限公司" ...) and trailing punctuation go.
std::string PublisherNameOf(const std::string& publisher);
// "BRIGHTFERN.EXE" -> "BRIGHTFERN"; empty for an uninstaller, a set-up or an updater.
std::string ExecutableNameOf(const std::string& file_name);

// Whether a name may recognise an item by itself: more than four characters (a double-byte
// character counts as one) and not one of the generic names ("Data", "Config", "Update",
// "Common", "Microsoft" ...).
bool IsDistinctiveName(const std::string& name);

// One of the generic names.
bool IsGenericName(const std::string& name);

// Names compare without letter case and without the blanks, dots, hyphens and underscores
// between their parts: "Brightfern_Notes" names the folder "brightfern notes".
std::string NameKey(const std::string& name);
bool SameName(const std::string& item_name, const std::string& name);
