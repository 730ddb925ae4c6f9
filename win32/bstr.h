// A COM string (BSTR) made from or read as ANSI text, freed when it goes.
#pragma once

#include <oleauto.h>
#include <windows.h>

#include <string>

#include "win32/ansi_text.h"

class Bstr {
public:
    explicit Bstr(const std::string& ansi = std::string()) : text_(SysAllocString(WideFromAnsi(ansi).c_str())) {}
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const { return text_; }
    // The out parameter of a call that returns one; whatever was held is freed first.
    BSTR* Out() {
        SysFreeString(text_);
        text_ = nullptr;
        return &text_;
    }
    std::string Ansi() const { return text_ ? AnsiFromWide(text_) : std::string(); }

private:
    BSTR text_ = nullptr;
};
