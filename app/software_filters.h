// The software page's three filters, type, sub-type and operating system: each entry's shown
// text and the value the engine takes for it. The last type is no catalogue's: the machine's
// installed programs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct FilterEntry {
    const char* shown;
    const char* value;
};

// The value of the type "本机已安装程序".
constexpr char kInstalledType[] = "INSTALLED";

extern const std::vector<FilterEntry> kSoftwareTypes;
extern const std::vector<FilterEntry> kSoftwareSubTypes;
extern const std::vector<FilterEntry> kSoftwareSystems;

std::vector<std::string> ShownTexts(const std::vector<FilterEntry>& entries);
// The value of the entry whose shown text the combo shows: the text, not the index, decides.
// Empty when the combo shows none of them.
std::string ValueOf(HWND combo, const std::vector<FilterEntry>& entries);
