// One text of a file's version resource (CompanyName, FileDescription ...).
#pragma once

#include <string>

// The text of the first translation the resource lists, or of US English; empty when the file
// has no version resource or not that text.
std::string FileVersionText(const std::string& path, const char* name);
