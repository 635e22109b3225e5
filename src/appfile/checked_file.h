// The application file's create, write and close, each checked: the first
// failure stops the program with "Runtime error NNN at Step(Name)." and the
// operating system's error number as exit status (101 for a short write).
//
// The file is never emptied in place: the application is written whole into
// a new file beside it, flushed to the disk, and then put in the old one's
// place in one step, so that the name always holds nothing, the old whole
// application or the new whole one, whatever stops the program, and two
// saves at once leave one of their two files, with no waiting on each other.
// A failed save leaves the old file as it was and no new file behind.
#pragma once

#include <string>
#include <string_view>

struct CheckedFile {
    int Handle;
    std::string Name;       // the application's name, in the current directory
    std::string Temporary;  // where it is written until it is whole
};

// Checks what has the name now (a read-only file, a directory, a link or
// anything else that is no regular file is kept and is an error; a file
// without any write permission is read-only for root too), then
// creates the new file beside it.
void RewriteChecked(CheckedFile& file, std::string_view name);
// One write of the bytes, without a line end.
void WriteChecked(CheckedFile& file, std::string_view text);
// One write of the bytes followed by CR LF.
void WriteLineChecked(CheckedFile& file, std::string_view text = {});
// Flushes the new file to the disk and puts it in the old one's place. Once
// it is there the save has succeeded: a failure to close it or to flush the
// folder after that is a warning (SaveWarned), never a failed save.
void CloseChecked(CheckedFile& file);

// Removes what saves that were stopped half-way left in the current
// directory (their new files, by the name only a save gives them), leaving
// alone those another save is writing. A file with the name earlier
// versions gave them ("Alex.APP.4242.tmp") goes only when it begins as an
// application does; anything else of such a name is a user's and stays.
void RemoveStaleSaveFiles();
