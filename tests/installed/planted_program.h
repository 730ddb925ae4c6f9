// A fictional program planted in the test prefix as an installation leaves it: folders and files,
// registry keys and values, shortcuts. Everything planted is removed when the fixture goes out of
// scope, also when a check failed. Names are the test's own fictional ones, never a real
// program's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class PlantedProgram {
public:
    PlantedProgram() = default;
    ~PlantedProgram();
    PlantedProgram(const PlantedProgram&) = delete;
    PlantedProgram& operator=(const PlantedProgram&) = delete;

    // An empty file (a folder when path ends in "\"), its folders made as needed; the first
    // folder made is removed at the end. The test fails when it cannot be made.
    void File(const std::string& path);
    // A string value, the key made as needed, in the 64-bit view of 64-bit Windows; the key
    // top_key_path (a prefix of key_path) is removed at the end.
    void Value(HKEY root, const std::string& top_key_path, const std::string& key_path, const std::string& name,
               const std::string& text);
    // A value in a key that stays (a Run entry): only the value is removed at the end.
    void ValueInSharedKey(HKEY root, const std::string& key_path, const std::string& name, const std::string& text);
    // A shortcut to target.
    void Shortcut(const std::string& path, const std::string& target);
    // A scheduled task \folder\name (the folder made, and removed at the end) that starts program.
    void Task(const std::string& folder, const std::string& name, const std::string& program);

private:
    struct PlantedValue {
        HKEY root;
        std::string key_path, name;
    };
    std::vector<std::string> folders_;
    std::vector<std::string> files_;
    std::vector<std::pair<HKEY, std::string>> keys_;
    std::vector<PlantedValue> values_;
    std::vector<std::pair<std::string, std::string>> tasks_;  // folder, name
};

// The machine view's access flag (KEY_WOW64_64KEY on 64-bit Windows).
REGSAM MachineViewFlag();
