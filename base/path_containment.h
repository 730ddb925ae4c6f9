// The one rule for "path lies inside folder", for Windows paths and registry key paths as code
// page 936 text: "\" separates names (never the trail byte of a double-byte character), letter
// case aside as Windows compares names (only single-byte letters fold), whole names only, so
// "C:\A\BC" is not inside "C:\A\B". Separators at the end of either are ignored, so a drive root
// "C:\" holds "C:\X". Portable: the texts are compared, never looked up on a disk.
#pragma once

#include <string_view>

// path lies strictly below folder.
bool IsPathInside(std::string_view path, std::string_view folder);
// path is folder itself or lies below it.
bool IsPathAtOrInside(std::string_view path, std::string_view folder);
