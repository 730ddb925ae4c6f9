// The programs the machine records as installed, one row per registration: the uninstall keys of
// HKLM in both registry views, of every loaded user's hive (HKCU's included), and Windows
// Installer's products that have no uninstall key of their own.
#pragma once

#include <string>
#include <vector>

#include "installer_family.h"
#include "splitters.h"
#include "registry_view.h"

struct InstalledProgram {
    // The registration's key in the engine's notation, spelled in the machine view
    // ("HKLM|SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Foo",
    // "HKU|S-1-5-21-...\Software\...\Uninstall\Foo"): stable from one run to the next.
    std::string id;
    std::string name;       // DisplayName, trimmed
    std::string publisher;  // Publisher
    std::string version;    // DisplayVersion
    std::string folder;     // InstallLocation, else the uninstaller's or icon's folder; may be empty
    std::string install_date;     // InstallDate as registered (yyyymmdd), may be empty
    unsigned long size_kb = 0;    // EstimatedSize, 0 when not registered
    std::string uninstall_command;        // UninstallString
    std::string quiet_uninstall_command;  // QuietUninstallString
    std::string product_code;  // "{...}" for Windows Installer products, else empty
    std::string user_sid;      // the hive of a per-user registration, else empty
    InstallerFamily family = InstallerFamily::kOther;
    std::string catalogue_key;  // the database's key for the program, when it knows it
    bool hidden = false;        // a system component, an update, or no display name
    // The folders the safety rules count as this registration's (RegistrationFolders), canonical.
    StringList guarded_folders;
};

using InstalledPrograms = std::vector<InstalledProgram>;

// Every registration, hidden ones included (InstalledProgram::hidden says which). Sorted by name.
InstalledPrograms ReadInstalledPrograms();

// The product code "{...}" of a key name under Windows Installer's Products (the GUID with each
// group reversed, no punctuation); empty when it is not one.
std::string ProductCodeOfPacked(const std::string& packed);

// The program registered under id, or nullptr.
const InstalledProgram* FindInstalledProgram(const InstalledPrograms& programs, const std::string& id);
