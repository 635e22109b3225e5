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

// Once the new file has the application's name the save is done: a step
// after that which fails (closing the file, opening or flushing its folder)
// is no failed save. It gives one warning line, "Alex.APP was saved, but
// flushing its folder afterwards failed: Input/output error (error 005)",
// to the report set, or else keeps it for the program's end (SaveWarning).
// `step` says what failed in words ("flushing its folder").
void SaveWarned(int code, std::string_view step, const std::string& name);
void SetSaveWarningReport(void (*report)(const std::string& line));
// The warning of a save that had no report to go to; empty when none.
const std::string& SaveWarning();

// A name as a message shows it: printable ASCII, any other byte as '?'.
std::string ShownFileName(std::string_view name);

// The application's temporary file while it is written, beside it in the
// same folder: hidden and marked as this program's,
// ".<name>.vornapp-<process>.tmp" (or ".<name>.vornapp-<process>-<n>.tmp").
std::string TemporaryName(const std::string& name, long process, int attempt);
// Whether a file name is one a save makes while it writes
// (".Alex.APP.vornapp-4242.tmp"); `process` gets its process number.
bool IsTemporaryName(std::string_view fileName, long long& process);
// Whether it is a name the program's earlier versions gave that file
// ("Alex.APP.4242.tmp", "Alex.APP.4242-1.tmp"). Users' files may have such
// names too: one is only removed when what it holds shows it was a save's.
bool IsOldTemporaryName(std::string_view fileName);
// What every save writes first: a file that begins otherwise is no save's.
constexpr std::string_view SavedFileStart = "Hey Zarin, \r\n";
