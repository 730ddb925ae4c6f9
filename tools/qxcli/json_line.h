// One JSON object on one line, built from code page 936 texts (qxcli prints it as UTF-8).
#pragma once

#include <string>

class JsonLine {
public:
    JsonLine& Text(const char* name, const std::string& value);
    JsonLine& Number(const char* name, unsigned long value);
    JsonLine& Flag(const char* name, bool value);
    std::string Done() const { return "{" + fields_ + "}"; }

private:
    void Name(const char* name);
    std::string fields_;
};
