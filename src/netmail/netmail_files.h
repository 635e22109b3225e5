// What the netmail needs of the file system and the clock; POSIX in
// netmail_files.cpp, Windows in windows/netmail_files.cpp. Every call that
// can fail returns false with `why`, the system's text for the failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Makes `path`, which must not exist yet, and writes the bytes to the disk
// whole; a file that could not be written whole is removed again. `taken`
// tells a name already in use from any other failure.
bool WriteNewFile(const std::string& path, std::string_view bytes, bool& taken, std::string& why);
// The file's bytes; `missing` when there is no such file. A file longer
// than `most` bytes is refused.
bool ReadWholeFile(const std::string& path, size_t most, std::string& bytes, bool& missing, std::string& why);
// Puts `from` in the place of `to`, which may exist.
bool RenameOver(const std::string& from, const std::string& to, std::string& why);
// Gives `from` the name `to`, unless `to` is taken (then `taken`).
bool RenameIfFree(const std::string& from, const std::string& to, bool& taken, std::string& why);
void RemoveFile(const std::string& path);

// The folder as an absolute path, checked: it exists, is a folder, and a
// file can be made in it (tried with a file of a name no mailer or tosser
// looks at, removed at once).
bool CheckNetmailFolder(const std::string& folder, std::string& absolute, std::string& why);
// The separator for a path in that folder.
std::string PathIn(const std::string& folder, const std::string& name);

void PauseMilliseconds(int ms);
// 64 bits from the system's random source (getrandom, else
// std::random_device); never blocks.
uint64_t UnpredictableBits();
long NetmailProcessId();
