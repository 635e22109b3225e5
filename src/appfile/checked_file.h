// The application file's create, write and close, each checked: the first
// failure stops the program with "Runtime error NNN at Step(Name)." and the
// operating system's error number as exit status (101 for a short write).
#pragma once

#include <string>
#include <string_view>

struct CheckedFile {
    int Handle;
    std::string Name;
};

// Creates the file in the current directory, or empties it when it exists,
// and holds it exclusively until CloseChecked: another save of the same file
// waits here until this one has closed it, then replaces it whole.
void RewriteChecked(CheckedFile& file, std::string_view name);
// One write() of the bytes, without a line end.
void WriteChecked(CheckedFile& file, std::string_view text);
// One write() of the bytes followed by CR LF.
void WriteLineChecked(CheckedFile& file, std::string_view text = {});
void CloseChecked(CheckedFile& file);
