/*
 * Holds the numbered status texts of an update run and turns them into log lines. StatusText looks
 * a number up in the fixed table and fills its one slot with the caller's argument. FormatLogLine
 * puts a day-first timestamp built by Digits in front of that text and the status and error codes
 * after it. Both functions only read the constant table and their own arguments.
 */
#include "status_messages.h"

#include <cstdio>

namespace update {

namespace {

// One table entry: the number callers pass and its text, in which "%s" marks where the argument
// goes.
struct StatusMessage {
    int number;
    const char* text;
};

// StatusText searches this table front to back, so for a repeated number only the first entry
// would ever be used. An entry without "%s" shows the same text whatever argument comes with it.
const StatusMessage kMessages[] = {
    {909, "Download update file : "},
    {910, "Download update files ?"},
    {911, "Shutdown application to update executable files ?"},
    {912, "Equal source and target files : %s"},
    {913, "File not found : %s"},
    {914, "Zero length source file : %s"},
    {915, "Download : %s"},
    {916, "Http status : %s"},
    {917, "File not found : %s"},
    {918, "Checking for Internet connection"},
    {919, "Prompt to open new Internet connection"},
    {920, "Opening Internet connection"},
    {921, "Found open Internet connection"},
    {922, "Cannot open Internet connection"},
    {923, "Connect to host : %s"},
    {924, "Cannot connect to FTP host : %s"},
    {925, "Update control file not found"},
    {926, "Update control file found"},
    {927, "Invalid signature in update control file"},
    {928, "Date based update found"},
    {929, "New version found : %s"},
    {930, "No new version found"},
    {931, "Checksum based update found"},
    {932, "File size based update found"},
    {933, "Version based update found"},
    {934, "Found message instruction"},
    {935, "Found HTML dialog instruction"},
    {936, "Found query instruction"},
    {937, "Found whatsnew instruction"},
    {938, "Whatsnew not accepted"},
    {939, "Found license agreement instruction"},
    {940, "License agreement not accepted"},
    {941, "Found URL redirection instruction"},
    {942, "Found URL show instruction"},
    {943, "Found file update instruction"},
    {944, "Version check : %s"},
    {945, "Download update : %s"},
    {946, "Cannot download update file : %s"},
    {947, "Error decompressing CAB file : %s"},
    {948, "Finished processing update control file"},
    {949, "Closed Internet connection"},
    {950, "Failed to spawn updater process : %s"},
    {951, "Cannot connect to server for post"},
    {952, "Cannot access resource for post"},
    {953, "Dialup failed"},
    {954, "Closed FTP connection"},
    {955, "Disconnect dialup"},
    {956, "Authentication cancelled"},
    {957, "Authentication failed"},
    {958, "Spawn %s"},
    {959, "Restart app in directory : %s"},
    {960, "Threaded update execution done"},
    {961, "Restart after threaded update"},
    {962, "Found application component : %s"},
    {963, "Start OnlineUpdate process with version : %s"},
    {964, "OnlineUpdate process cancelled"},
    {965, "Extract CAB file : %s"},
    {966, "OS version : %s"},
    {967, "IE version : %s"},
    {968, "Start update : %s ---------------------------"},
    {969, "Compiler : %s"},
    {970, "Installed IDEs : %s"},
    {971, "Processing file : %s"},
    {972, "Cannot delete file : %s"},
    {973, "Cannot rename file : %s"},
    {974, "Change FTP directory to : %s"},
    {975, "Cannot change FTP directory to : %s"},
    {976, "System error : %s"},
    // A signed control file that is not fresh: refused before anything it says is acted on.
    {977, "升级控制文件比已接受过的旧, 已拒绝: 序号 %s"},
    {978, "升级控制文件已过期, 已拒绝: expires=%s"},
    {979, "升级控制文件的 %s 无法读取, 已拒绝"},
};

// Zero-pads a decimal to at least count digits through "%0*d": Digits(5, 2) is "05", while
// Digits(123, 2) stays "123" because the width is only a minimum.
std::string Digits(int value, int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", count, value);
    return text;
}

}  // namespace

std::string StatusText(int number, const std::string& argument) {
    for (const StatusMessage& message : kMessages) {
        if (message.number != number) continue;
        std::string text = message.text;
        // Only the first "%s" is replaced, and the argument goes in as it is, so a "%s" inside the
        // argument stays literal. For example, 913 with "a.dll" gives "File not found : a.dll".
        const size_t slot = text.find("%s");
        if (slot != std::string::npos) text.replace(slot, 2, argument);
        return text;
    }
    // An unknown number yields an empty text, not an error; Report still logs the line and passes
    // the empty text to the handler.
    return "";
}

// The line reads day, month, year, then hour, minute, second, each joined by the given separators,
// followed by " : [N] text (Status:s) (Error:e)". For example, 915 with status 0 and error 0 ends
// in " : [915] Download : x (Status:0) (Error:0)".
std::string FormatLogLine(const LogTime& time, char date_separator, char time_separator, int number,
                          const std::string& text, int status_code, int error_code) {
    return Digits(time.day, 2) + date_separator + Digits(time.month, 2) + date_separator + Digits(time.year, 4) + " " +
           Digits(time.hour, 2) + time_separator + Digits(time.minute, 2) + time_separator + Digits(time.second, 2) +
           " : [" + std::to_string(number) + "] " + text +
           " (Status:" + std::to_string(status_code) + ") (Error:" + std::to_string(error_code) + ")";
}

}  // namespace update
