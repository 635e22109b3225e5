// How a save that cannot be finished ends: "Runtime error NNN at
// Step(Name)." on the console and the error number as exit status, and
// before that one line for whoever asked to hear of it (door mode: standard
// error and the sysop's log). Written once for every platform.
#pragma once

#include <string>
#include <string_view>

// The number reported when a write puts fewer bytes on the disk than it was given.
constexpr int ShortWriteError = 101;

// Ends the program. `why` says what went wrong in words; empty: the
// system's text for the number.
[[noreturn]] void SaveFailed(int code, std::string_view step, const std::string& name, const std::string& why = {});

// Called with "Runtime error 013 at Rewrite(Alex.APP): Permission denied"
// just before the program ends.
void SetSaveFailureReport(void (*report)(const std::string& line));

// Called when the folder the save goes to is gone: makes it again and makes
// it the current directory; true when it did. Without one, nothing is made.
void SetSaveFolderRemake(bool (*remake)());
bool RemakeSaveFolder();

// The application's temporary file while it is written: "<name>.<process>.tmp"
// (or "<name>.<process>-<n>.tmp"), beside it in the same folder.
std::string TemporaryName(const std::string& name, long process, int attempt);
// Whether a file name is one a save makes while it writes ("Alex.APP.4242.tmp").
bool IsTemporaryName(std::string_view fileName);
