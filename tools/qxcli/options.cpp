/*
 * Turns qxcli's arguments into QxcliOptions and reports the first problem as a one-line message in
 * error, with false returned. Everything after the first "--" is kept whole as the traced
 * installer's command line. Arguments before it are scanned once: switches fill their fields and
 * record which command-specific ones were given, and all other words are collected in order. The
 * first collected word must name a known command, and switches that do not go with it are
 * rejected. The remaining words then go to a per-command parser.
 */
#include "options.h"

#include <algorithm>
#include <iterator>

#include "category_files.h"

// The text main prints after every usage error, following the message.
const char kQxcliUsage[] =
    "usage: qxcli [--db PACKAGE] [--utf8] list TYPE [SUBTYPE [OS]]\n"
    "       qxcli [--db PACKAGE] [--utf8] paths TYPE PROGRAM\n"
    "       qxcli [--db PACKAGE] [--utf8] analyze TYPE PROGRAM\n"
    "       qxcli [--db PACKAGE] [--utf8] clean TYPE PROGRAM [--dry-run]\n"
    "       qxcli [--utf8] update [--url URL] [--yes]\n"
    "       qxcli [--utf8] backups\n"
    "       qxcli [--utf8] restore ID [--dry-run]\n"
    "       qxcli [--db PACKAGE] [--utf8] installed [--all] [--json]\n"
    "       qxcli [--db PACKAGE] [--utf8] uninstall ID... [--quiet] [--skip-own] [--force]\n"
    "             [--level high|medium|low] [--timeout SECONDS] [--dry-run] [--json]\n"
    "       qxcli [--utf8] trace [--type TYPE] [--sub-type SUBTYPE] [--name NAME] [--timeout SECONDS]\n"
    "             SIGNATURE-FILE -- INSTALLER [ARGS...]\n"
    "TYPE is MW, SW or NM; SUBTYPE is All or a sub-type name; OS is All, 5.1 or 6.1;\n"
    "PROGRAM is a row of the unfiltered catalogue (from 0) or key=KEY;\n"
    "ID is a backup's name as backups lists it; for uninstall, a registration as installed lists it.\n"
    "trace runs INSTALLER and writes what it left as the signature source SIGNATURE-FILE\n"
    "(its name gives the key, its folder MW, SW or NM the type; default NM, sub-type\n"
    "Software Management, timeout 600 s for the installer and every process it starts).\n";

namespace {

// Matching is exact and case-sensitive: "All" or one of kSubTypeNames, nothing else.
bool IsSubTypeValue(const std::string& text) {
    if (text == kFilterAll) return true;
    for (const char* name : kSubTypeNames)
        if (text == name) return true;
    return false;
}

// "5.1" and "6.1" are accepted for the filter values "|5.1|" and "|6.1|".
bool ToOsValue(const std::string& text, std::string& os) {
    // The filter constants are taken as they are; a bare version is wrapped, so "6.1" becomes
    // "|6.1|". On false, os is left untouched.
    if (text == kFilterAll || text == kFilterWindowsXP || text == kFilterWindows7) {
        os = text;
    } else if (text == "5.1" || text == "6.1") {
        os = "|" + text + "|";
    } else {
        return false;
    }
    return true;
}

// backups and restore work on the clean-ups' backups folder, not on a package.
bool ParseBackupCommand(const std::vector<std::string>& words, QxcliOptions& options, std::string& error) {
    // Neither command opens a database, so a given --db is an error rather than silently ignored.
    if (!options.package.empty())
        return error = options.command + " works on the backups, not on a package; --db does not go with it", false;
    if (options.command == "backups") {
        if (words.size() > 1) return error = "backups takes no arguments", false;
        return true;
    }
    // words[0] is the command itself, so exactly one ID means a size of 2.
    if (words.size() != 2) return error = "restore needs one backup ID (as backups lists it)", false;
    options.backup_id = words[1];
    return true;
}

// One day.
constexpr unsigned long kMostTimeoutSeconds = 86400;

bool ToTimeout(const std::string& text, unsigned long& seconds) {
    // Five digits at most keeps std::stoul far from overflow and from throwing; the digit check
    // rejects signs, spaces and "0x". For example, "86401" passes this shape test but fails the
    // bound below, and "0" fails it too.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    seconds = std::stoul(text);
    return seconds > 0 && seconds <= kMostTimeoutSeconds;
}

// trace SIGNATURE-FILE, with the installer's command line after "--" already taken apart.
bool ParseTraceCommand(const std::vector<std::string>& words, bool has_installer, QxcliOptions& options,
                       std::string& error) {
    // trace loads a signature file rather than a package.
    if (!options.package.empty()) return error = "trace needs no package; --db does not go with it", false;
    // words[0] is "trace", so the one SIGNATURE-FILE makes two words.
    if (words.size() != 2) return error = "trace needs one SIGNATURE-FILE before -- INSTALLER", false;
    options.signature_file = words[1];
    // A bare "--" with nothing after it counts as no installer.
    if (!has_installer || options.installer.empty())
        return error = "trace needs the installer after --: trace SIGNATURE-FILE -- INSTALLER [ARGS...]", false;
    // An empty type is allowed here and left for the trace to choose.
    if (!options.type.empty() && !IsSoftwareType(options.type))
        return error = "unknown software type " + options.type + " (MW, SW or NM)", false;
    // "All" passes IsSubTypeValue but is refused for trace, which writes one concrete sub-type; an
    // empty value means none was given.
    if (!options.trace_sub_type.empty() && (options.trace_sub_type == kFilterAll || !IsSubTypeValue(options.trace_sub_type)))
        return error = "unknown sub-type " + options.trace_sub_type, false;
    return true;
}

// The switch of installed or uninstall that argument names; nullptr for any other.
bool* InstalledFlag(const std::string& argument, QxcliOptions& options) {
    // Returning the field's address lets the caller set any of these five switches with one
    // assignment.
    if (argument == "--all") return &options.show_all;
    if (argument == "--json") return &options.json;
    if (argument == "--quiet") return &options.quiet;
    if (argument == "--skip-own") return &options.skip_own;
    if (argument == "--force") return &options.force;
    return nullptr;
}

bool ParseInstalledCommand(const std::vector<std::string>& words, QxcliOptions& options, std::string& error) {
    const bool uninstall = options.command == "uninstall";
    if (!uninstall) {
        if (words.size() > 1) return error = "installed takes no arguments besides --all and --json", false;
        // --dry-run is checked here because the general check allows it for both installed and
        // uninstall.
        if (options.quiet || options.skip_own || options.force || options.dry_run)
            return error = "--quiet, --skip-own, --force and --dry-run go with uninstall only", false;
        return true;
    }
    // The general check lets --all through for uninstall as well, so it is refused here.
    if (options.show_all) return error = "--all goes with installed only", false;
    if (words.size() < 2) return error = "uninstall needs one ID or more (as installed lists them)", false;
    options.ids.assign(words.begin() + 1, words.end());
    // The value is validated only now, since --level may come before the command word.
    if (options.level != "high" && options.level != "medium" && options.level != "low")
        return error = "--level is high, medium or low", false;
    return true;
}

}  // namespace

bool ParseQxcliOptions(const std::vector<std::string>& arguments, QxcliOptions& options, std::string& error) {
    std::vector<std::string> words;
    // Everything after "--" is the traced installer's command line, options included.
    const auto separator = std::find(arguments.begin(), arguments.end(), "--");
    const bool has_installer = separator != arguments.end();
    if (has_installer) options.installer.assign(separator + 1, arguments.end());
    // With no separator, this is the full argument count.
    const std::size_t option_count = static_cast<std::size_t>(separator - arguments.begin());
    bool trace_option = false, timeout_given = false, level_given = false, installed_option = false,
         uninstall_option = false;
    for (std::size_t i = 0; i < option_count; ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--type" || argument == "--sub-type" || argument == "--name" || argument == "--timeout") {
            // Advancing i consumes the value; a value never comes from past the separator, and a
            // value that itself starts with "--" is accepted as given.
            if (++i == option_count) return error = argument + " needs a value", false;
            // --timeout is tracked apart from the other trace switches because uninstall accepts
            // it as well.
            trace_option = trace_option || argument != "--timeout";
            timeout_given = timeout_given || argument == "--timeout";
            if (argument == "--type") options.type = arguments[i];
            if (argument == "--sub-type") options.trace_sub_type = arguments[i];
            if (argument == "--name") options.program_name = arguments[i];
            // For example, "--timeout 600" sets 600, while "--timeout 0" or "--timeout 1e3" stops
            // the parse.
            if (argument == "--timeout" && !ToTimeout(arguments[i], options.timeout_seconds))
                return error = "--timeout needs a number of seconds from 1 to " + std::to_string(kMostTimeoutSeconds), false;
        } else if (argument == "--db") {
            if (++i == option_count) return error = "--db needs a package path", false;
            options.package = arguments[i];
        } else if (argument == "--utf8") {
            options.utf8 = true;
        } else if (argument == "--dry-run") {
            options.dry_run = true;
        } else if (argument == "--url") {
            if (++i == option_count) return error = "--url needs the control file's URL", false;
            options.update_url = arguments[i];
        } else if (argument == "--yes") {
            options.answer_yes = true;
        } else if (bool* flag = InstalledFlag(argument, options)) {
            *flag = true;
            (argument == "--all" || argument == "--json" ? installed_option : uninstall_option) = true;
        } else if (argument == "--level") {
            if (++i == option_count) return error = "--level needs high, medium or low", false;
            options.level = arguments[i];
            level_given = true;
        } else if (argument.size() > 1 && argument[0] == '-' && argument[1] == '-') {
            return error = "unknown option " + argument, false;
        } else {
            // Switches may come before, between or after these words; only their relative order
            // matters.
            words.push_back(argument);
        }
    }
    if (words.empty()) return error = "no command given", false;
    options.command = words[0];
    const char* const commands[] = {"list",    "paths", "analyze",   "clean",    "update",
                                    "backups", "restore", "trace", "installed", "uninstall"};
    if (std::find(std::begin(commands), std::end(commands), options.command) == std::end(commands))
        return error = "unknown command " + options.command, false;
    const bool trace = options.command == "trace";
    // installed is true for both installed and uninstall, since they share most switches.
    const bool uninstall = options.command == "uninstall", installed = options.command == "installed" || uninstall;
    if (!trace && (trace_option || has_installer))
        return error = "--type, --sub-type, --name and -- INSTALLER go with trace only", false;
    if (timeout_given && !trace && !uninstall) return error = "--timeout goes with trace and uninstall only", false;
    if (!installed && (installed_option || uninstall_option))
        return error = "--all, --json, --quiet, --skip-own and --force go with installed and uninstall only", false;
    if (level_given && !uninstall) return error = "--level goes with uninstall only", false;
    const bool update = options.command == "update";
    if (!update && (options.answer_yes || !options.update_url.empty()))
        return error = "--url and --yes go with update only", false;
    // For the installed command this passes; ParseInstalledCommand refuses --dry-run there.
    if (options.dry_run && options.command != "clean" && options.command != "restore" && !installed)
        return error = "--dry-run goes with clean, restore and uninstall only", false;
    // Without --timeout, uninstall gets 3600 s whatever timeout_seconds held before.
    if (uninstall && !timeout_given) options.timeout_seconds = 3600;
    if (installed) return ParseInstalledCommand(words, options, error);
    if (trace) return ParseTraceCommand(words, has_installer, options, error);
    if (options.command == "backups" || options.command == "restore") return ParseBackupCommand(words, options, error);
    if (update) {
        if (words.size() > 1) return error = "update takes no arguments besides --url and --yes", false;
        // Checked after the word count, so a stray argument is reported before --db.
        if (!options.package.empty()) return error = "update replaces the package beside qxcli.exe; --db does not go with it", false;
        return true;
    }
    const bool list = options.command == "list";
    // Only list, paths, analyze and clean reach this point.
    if (words.size() < 2) return error = options.command + " needs a software type", false;
    options.type = words[1];
    if (!IsSoftwareType(options.type)) return error = "unknown software type " + options.type + " (MW, SW or NM)", false;

    if (list) {
        if (words.size() > 4) return error = "too many arguments", false;
        // An omitted SUBTYPE or OS keeps the value QxcliOptions starts with.
        if (words.size() > 2) options.sub_type = words[2];
        // Checked even when omitted, so the starting value must itself be valid.
        if (!IsSubTypeValue(options.sub_type)) return error = "unknown sub-type " + options.sub_type, false;
        if (words.size() > 3 && !ToOsValue(words[3], options.os)) return error = "unknown OS " + words[3], false;
        return true;
    }
    // PROGRAM is not checked here; FindProgram resolves a row number or "key=KEY" later, and a
    // miss ends the run as a usage error.
    if (words.size() != 3) return error = options.command + " needs TYPE and PROGRAM", false;
    options.program = words[2];
    return true;
}
