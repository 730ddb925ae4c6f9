// qvrelease: makes an update folder ready for any static web server, and checks it before it
// is published.
//   qvrelease sign FOLDER --key PRIVATE.pem [--serial N] [--valid-days DAYS]
//       fills sha256= and filesize= of every file entry from the files, raises [update] serial=
//       (one above the file's, or N), sets expires= DAYS days after today (UTC) when asked, then
//       signs qv_update.INF
//   qvrelease check FOLDER --public-key PUBLIC.pem  the signature, the serial and expiry date,
//       and every entry's hash and size
// Exit codes: 0 done, 1 refused or not ready (the reason on standard error), 2 usage error.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "control_file_freshness.h"

namespace {

const char kUsage[] =
    "usage: qvrelease sign FOLDER --key PRIVATE.pem [--serial N] [--valid-days DAYS]\n"
    "       qvrelease check FOLDER --public-key PUBLIC.pem\n";

// The options after "sign FOLDER": --key once, --serial and --valid-days at most once each.
bool ReadSignOptions(const std::vector<std::string>& options, std::string& key, SigningAge& age) {
    for (size_t i = 0; i + 1 < options.size(); i += 2) {
        const std::string& name = options[i];
        const std::string& value = options[i + 1];
        uint32_t number = 0;
        if (name == "--key" && key.empty()) {
            key = value;
        } else if (name == "--serial" && !age.serial && update::ParseSerial(value, number)) {
            age.serial = number;
        } else if (name == "--valid-days" && !age.valid_days && update::ParseSerial(value, number) && number >= 1 &&
                   number <= kLongestValidity) {
            age.valid_days = static_cast<int>(number);
        } else {
            return false;
        }
    }
    return options.size() % 2 == 0 && !key.empty();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    std::string key;
    SigningAge age;
    const bool sign = arguments.size() >= 4 && arguments[0] == "sign" &&
                      ReadSignOptions(std::vector<std::string>(arguments.begin() + 2, arguments.end()), key, age);
    const bool check = arguments.size() == 4 && arguments[0] == "check" && arguments[2] == "--public-key";
    if (!sign && !check) {
        std::fputs(kUsage, stderr);
        if (arguments.size() >= 2 && arguments[0] == "sign")
            std::fprintf(stderr, "--serial takes 0 to 4294967295, --valid-days 1 to %d\n", kLongestValidity);
        return kExitUsage;
    }
    try {
        return sign ? SignCommand(arguments[1], key, age) : CheckCommand(arguments[1], arguments[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qvrelease: %s\n", error.what());
        return kExitNotReady;
    }
}
