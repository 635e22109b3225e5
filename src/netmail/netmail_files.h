// What the netmail needs of the file system and the clock; POSIX in
// netmail_files.cpp, Windows in windows/netmail_files.cpp. Every call that
// can fail returns false with `why`, the system's text for the failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Makes `path`, which must not exist yet, and writes the bytes to the disk
// whole; a file that could not be written whole is removed again. `taken`
// tells a name already in use from any other failure.
bool WriteNewFile(const std::string& path, std::string_view bytes, bool& taken, std::string& why);
// The same, made with `mode` (before the umask) in place of 0644.
bool WriteNewFile(const std::string& path, std::string_view bytes, unsigned mode, bool& taken, std::string& why);
// The mode for a new packet in `folder`, before the umask: 0600 (it holds
// the applicant's birth date, address and phone numbers), or 0660 when the
// folder is set-group-ID (chmod g+s): its files are then for its group.
unsigned NewPacketMode(const std::string& folder);
// `path` given the mode of `model`, and its owner and group as far as this
// user may give them; false only when the mode could not be set.
bool KeepModeAndOwner(const std::string& model, const std::string& path, std::string& why);
// The file's bytes; `missing` when there is no such file. A file longer
// than `most` bytes is refused.
bool ReadWholeFile(const std::string& path, size_t most, std::string& bytes, bool& missing, std::string& why);
// Puts `from` in the place of `to`, which may exist.
bool RenameOver(const std::string& from, const std::string& to, std::string& why);
// Gives `from` the name `to`, unless `to` is taken (then `taken`): a rename
// that never replaces (renameat2 RENAME_NOREPLACE) where the file system has
// one, else a hard link and the first name removed, else (vfat, exfat: no
// hard links) the name taken by an empty file made exclusively and `from`
// renamed over it.
bool RenameIfFree(const std::string& from, const std::string& to, bool& taken, std::string& why);
void RemoveFile(const std::string& path);
// True when the file is gone (or was never there).
bool RemoveFileChecked(const std::string& path, std::string& why);

// Whether no process of that number runs on this machine now.
bool ProcessGone(long process);
// The names in a folder (none when it cannot be read).
std::vector<std::string> FolderEntries(const std::string& folder);
// Seconds since the file was last written; -1 when there is none.
long FileAgeSeconds(const std::string& path);
// Makes the file if need be and sets its time to now.
bool TouchFile(const std::string& path, std::string& why);

// The folder as an absolute path, checked: it exists, is a folder, and a
// file can be made in it (tried with a file of a name no mailer or tosser
// looks at, removed at once).
bool CheckNetmailFolder(const std::string& folder, std::string& absolute, std::string& why);
// The current folder as an absolute path (empty when it cannot be told).
std::string CurrentFolder();
// The separator for a path in that folder.
std::string PathIn(const std::string& folder, const std::string& name);

void PauseMilliseconds(int ms);
// A pause that ends early when a caught signal has come (the wake-up file
// of SetNetmailSignals is readable): false then. The signal stays for the
// program's own loop to act on.
bool PauseUnlessStopped(int ms);

// How the netmail hears of signals, given by the program (the netmail
// knows nothing of the console's): the file that becomes readable when a
// caught signal has come; catching Ctrl-C, a hang-up and SIGTERM without a
// console; and the signal that ends the program, when one came (taken),
// else 0. Unset: pauses are plain and no signal is seen.
struct NetmailSignals {
    int (*WakeFd)() = nullptr;
    void (*CatchStops)() = nullptr;
    int (*StopTaken)() = nullptr;
};
void SetNetmailSignals(const NetmailSignals& signals);
int NetmailWakeFd();
void CatchStopSignals();
int StopSignalTaken();
// 64 bits from the system's random source (getrandom, else
// std::random_device); never blocks.
uint64_t UnpredictableBits();
long NetmailProcessId();
