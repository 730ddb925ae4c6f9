// One spelling per path, so that "C:\.", "C:\\", "C:\/", "C:\Program Files\..", short 8.3 names,
// trailing separators and letter case all compare as the folder they name. Whether one lies
// inside another is base/'s rule (path_containment.h).
#pragma once

#include <string>

// The full path (GetFullPathNameA: "." and ".." resolved, "/" read as "\"), in its long form
// when it holds a short name ("~") and exists (or the long form of its longest existing parent with the rest appended),
// without trailing separators except a drive root's ("C:\"), and upper-cased by the
// single-byte rule. Empty for an empty or unusable path.
std::string CanonicalPath(const std::string& path);

// A drive root ("C:\") or a network share's root ("\\SERVER\SHARE"), canonical form.
bool IsVolumeRoot(const std::string& canonical);
