// The release tool's two commands. Each prints its report on standard output and its faults on
// standard error, and returns the exit code.
#pragma once

#include <string>

#include "release_age.h"

constexpr int kExitDone = 0;
constexpr int kExitNotReady = 1;  // refused, or the folder is not fit to publish
constexpr int kExitUsage = 2;

// Fills sha256= and filesize= of every file entry from the files in folder, raises [update]
// serial= (and sets expires= when asked), then signs the control file with the private key.
// Changes nothing when any entry, the file's serial or expiry date, or the key is at fault.
int SignCommand(const std::string& folder, const std::string& private_key_pem, const SigningAge& age);
// Verifies the signature, the serial and expiry date, and every entry's hash and size against
// the files, one line each.
int CheckCommand(const std::string& folder, const std::string& public_key_pem);
