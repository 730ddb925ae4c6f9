/*
 * Checks an update folder before it is published. The public key and the control file text are
 * read once. Then the signature, the serial and expiry, and each [fileK] entry are reported, one
 * line each. Each check returns "" when fine or else a fault text; Report prints it, and
 * CheckCommand counts the faults. Anything thrown, such as an unreadable key or control file or
 * bad entries, goes up to main's catch instead of being counted.
 */
#include <cstdio>
#include <stdexcept>

#include "commands.h"
#include "release_age.h"
#include "release_crypto.h"
#include "release_files.h"
#include "release_folder.h"

namespace {

// "" when the signature file holds the key's signature of the control text.
std::string SignatureFault(const std::string& folder, const std::string& control_text, const ReleaseKey& key) {
    const std::string path = PathInFolder(folder, kSignatureFileName);
    // A negative size is taken as no signature file, so FileBytes is never asked for it.
    if (RegularFileSize(path) < 0) return "missing";
    if (!key.Verifies(control_text, FileBytes(path)))
        return "does not match " + std::string(kControlFileName) + " and the public key";
    return "";
}

// "" when the file in the folder is what the control file says of it.
std::string EntryFault(const std::string& folder, const ReleaseEntry& entry) {
    const std::string path = PathInFolder(folder, entry.name);
    const long long size = RegularFileSize(path);
    if (size < 0) return "missing from the folder";
    // An entry without sha256 is a fault even when its size matches, so no file passes unhashed.
    if (entry.sha256.empty()) return "the control file gives no sha256";
    // Size is compared before the hash, so a wrong size is reported without reading the whole
    // file.
    if (size != entry.file_size)
        return "size " + std::to_string(size) + " differs from the control file's filesize " +
               std::to_string(entry.file_size);
    if (Sha256HexOfFile(path) != entry.sha256) return "SHA-256 differs from the control file's sha256";
    return "";
}

// Returns true only for an empty fault, so the caller counts one fault for each false.
bool Report(const std::string& what, const std::string& fault) {
    std::printf("%s: %s\n", what.c_str(), fault.empty() ? "ok" : fault.c_str());
    return fault.empty();
}

}  // namespace

int CheckCommand(const std::string& folder, const std::string& public_key_pem) {
    const ReleaseKey key = ReleaseKey::ReadPublic(public_key_pem);
    const std::string control_text = FileBytes(PathInFolder(folder, kControlFileName));
    int faults = 0;
    if (!Report(kSignatureFileName, SignatureFault(folder, control_text, key))) ++faults;
    std::string age;
    // AgeFault fills age with the serial= and expires= summary, which becomes the label of this
    // line.
    const std::string age_fault = AgeFault(control_text, TodayInUtc(), &age);
    if (!Report(age, age_fault)) ++faults;
    for (const ReleaseEntry& entry : ReadReleaseEntries(control_text))
        if (!Report(entry.Label(), EntryFault(folder, entry))) ++faults;
    if (faults > 0) {
        // Picks the plural: "1 fault", "3 faults".
        std::fprintf(stderr, "qvrelease: %s is not ready to publish: %d fault%s\n", folder.c_str(), faults,
                     faults == 1 ? "" : "s");
        return kExitNotReady;
    }
    std::printf("%s is ready to publish\n", folder.c_str());
    return kExitDone;
}
