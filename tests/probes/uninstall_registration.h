// An uninstall registration of a program in HKLM, "Uninstall\<name>-<pid>", removed when the
// fixture goes out of scope.
#pragma once

#include <string>

class UninstallRegistration {
public:
    // view_flag KEY_WOW64_64KEY writes it where 64-bit programs register (a 32-bit process on
    // 64-bit Windows otherwise writes below Wow6432Node).
    UninstallRegistration(const std::string& name, const std::string& display_name, unsigned long view_flag = 0);
    ~UninstallRegistration();
    UninstallRegistration(const UninstallRegistration&) = delete;
    UninstallRegistration& operator=(const UninstallRegistration&) = delete;

    // Sets a string value of the registration; the test fails when it cannot.
    void Set(const std::string& value_name, const std::string& text) const;

private:
    std::string path_;
    unsigned long view_flag_;
};
