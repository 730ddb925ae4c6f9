// The one gate of every destructive step and every proposal: before a file, folder, registry key
// or value is deleted, a process ended or a folder proposed as a program's install folder, the
// guard is asked, at the last moment, whether the item may go. It refuses what would harm Windows,
// the users' files or another installed program, whatever a signature or the registry says, and
// gives the reason in words the user reads.
#pragma once

#include <string>
#include <vector>

#include "program_registrations.h"
#include "splitters.h"

struct SafetyVerdict {
    bool allowed = true;
    std::string reason;  // why not, when not allowed

    static SafetyVerdict Allow() { return {}; }
    static SafetyVerdict Refuse(const std::string& why) { return {false, why}; }
};

class SafetyGuard {
public:
    // Reads the machine afresh: its protected folders and the programs installed on it. The
    // registrations whose display name the name text (field 1) of one of the program's
    // identification records contains are the program's own; every other one is another program's.
    // own_names (ProgramOwnNames) are the names the program's own registry values carry.
    void Refresh(const StringList& identification_records, const StringList& own_names = {});
    // The same for a program known by its registration only: the registrations of exactly that
    // display name (letter case aside) are its own, every other one is another program's, however
    // alike their names.
    void RefreshForRegistration(const std::string& display_name, const StringList& own_names = {});
    // A batch of programs known by their registrations: the machine read once, with every
    // registration another program's; ForRegistration then makes each program's guard from it
    // as RefreshForRegistration would.
    // registrations: the machine's, as the caller has just read them (ReadProgramRegistrations).
    void RefreshForEveryProgram(std::vector<ProgramRegistration> registrations);
    SafetyGuard ForRegistration(const std::string& display_name, const StringList& own_names) const;

    // Names the analysis learns to be the program's own (the class identifiers its modules serve),
    // which its values in protected keys carry too (an approved shell extension, a toolbar).
    void AddOwnNames(const StringList& names) { own_names_.insert(own_names_.end(), names.begin(), names.end()); }

    // Refresh has read the machine; until then every check refuses.
    bool IsReady() const { return refreshed_; }

    // A path in either spelling (see AccessPathOf) is judged by the machine's name for it, so that
    // Sysnative\drivers is the protected System32\drivers; the file itself is read where this
    // process reaches it.
    SafetyVerdict CheckFolder(const std::string& path) const;
    SafetyVerdict CheckFile(const std::string& path) const;
    // A key (root "HKLM", "HKCU", "HKU" or "HKCR") with everything below it.
    SafetyVerdict CheckRegistryKey(const std::string& root_text, const std::string& key_path) const;
    // One value of a key: what Windows reads, and a protected key's values that are not the
    // program's own by name, are refused.
    SafetyVerdict CheckRegistryValue(const std::string& root_text, const std::string& key_path,
                                     const std::string& value_name) const;
    // An item as the database writes it, "ROOT|key path" or "ROOT|key path|value": a key or a value
    // as above; a text that is neither is refused.
    SafetyVerdict CheckRegistryItem(const std::string& item) const;
    // Where a restore would put back a file or folder: judged by the machine's protections only
    // (protected folders, volume roots, the host's file system under Wine, Windows' own files),
    // not by the rule of other programs' files, since what comes back was the program's own. A
    // file is judged by the backup's copy (copy_path), which is what would be written.
    SafetyVerdict CheckRestoredFile(const std::string& path, const std::string& copy_path) const;
    SafetyVerdict CheckRestoredFolder(const std::string& path) const;
    // Where a restore would put back a registry key or value ("ROOT|key", "ROOT|key|value"): a key
    // as CheckRegistryKey; a value by what Windows reads only, since a restore knows no program's
    // names.
    SafetyVerdict CheckRestoredRegistryItem(const std::string& item) const;
    // A running process by its image name and, when known, the full path of its image.
    SafetyVerdict CheckProcess(const std::string& name, const std::string& image_path) const;

    // The text a refused item is shown with: "<reason> item".
    static std::string Marked(const SafetyVerdict& verdict, const std::string& item);

private:
    template <typename IsOwn>
    void RefreshWith(const IsOwn& is_own, const StringList& own_names,
                     std::vector<ProgramRegistration> registrations = ReadProgramRegistrations());
    SafetyVerdict CheckLocation(const std::string& canonical) const;
    SafetyVerdict CheckOtherPrograms(const std::string& canonical) const;
    // A file of Windows' own or of another program.
    SafetyVerdict CheckOwnership(const std::string& canonical, const std::string& path) const;
    // A file of Windows' own: by its name and place, by the system's file protection at path, and
    // by the maker of the file at content_path.
    SafetyVerdict CheckSystemFile(const std::string& canonical, const std::string& path,
                                  const std::string& content_path) const;

    bool refreshed_ = false;
    StringList own_names_;
    StringList protected_folders_;
    StringList system_file_folders_;
    std::string windows_folder_;
    std::vector<ProgramRegistration> other_programs_;
};
