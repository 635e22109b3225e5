#include "appfile/checked_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "appfile/save_failure.h"

namespace {

// Different names for the new file before giving up: another process of
// the same number (another machine on a shared disk) may be writing one.
constexpr int MostAttempts = 100;

// What stands at the name that is not a file to replace; empty for a
// regular file. Sets `code` to the number reported.
std::string InTheWay(const struct stat& found, int& code) {
    code = EEXIST;
    if (S_ISDIR(found.st_mode)) {
        code = EISDIR;
        return "a folder of that name is in the way";
    }
    if (S_ISLNK(found.st_mode)) {
        code = ELOOP;
        return "a symbolic link of that name is in the way; it is not followed";
    }
    if (S_ISFIFO(found.st_mode)) return "a FIFO of that name is in the way";
    if (S_ISSOCK(found.st_mode)) return "a socket of that name is in the way";
    if (S_ISCHR(found.st_mode) || S_ISBLK(found.st_mode)) return "a device of that name is in the way";
    if (!S_ISREG(found.st_mode)) return "something that is no regular file has that name";
    return {};
}

// The whole file for as long as it is open: a sign to RemoveStaleSaveFiles
// that this save is alive. Never waited for; a file system without such
// locks goes without.
void MarkAlive(int handle) { (void)flock(handle, LOCK_EX | LOCK_NB); }

int OpenNew(const std::string& path, mode_t mode) {
    int handle;
    do {
        handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

// Drops the new file: the old one stays as it was.
void Abandon(CheckedFile& file) {
    if (file.Handle >= 0) close(file.Handle);
    file.Handle = -1;
    if (!file.Temporary.empty()) unlink(file.Temporary.c_str());
    file.Temporary.clear();
}

[[noreturn]] void Fail(CheckedFile& file, int code, std::string_view step, const std::string& why = {}) {
    Abandon(file);
    SaveFailed(code, step, file.Name, why);
}

// The folder's entry for the file made lasting too; a failure is said in
// `step`.
int FlushFolder(const char*& step) {
    step = "opening its folder to flush it";
    int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno;
    step = "flushing its folder";
    int failed = fsync(folder) == 0 ? 0 : errno;
    close(folder);
    // Some file systems flush no folders; the rename is then all there is.
    return failed == EINVAL || failed == EROFS ? 0 : failed;
}

// A file no one may write to, by its permissions: kept even from a user
// (root) whom the system would let write to it anyway.
bool ReadOnly(const struct stat& found) { return (found.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Whether a file of an earlier version's name is what its stopped save
// left: it begins as every application does (an empty one may as well be
// a user's, and stays).
bool HoldsASave(int handle) {
    char start[SavedFileStart.size()];
    ssize_t got;
    do {
        got = pread(handle, start, sizeof start, 0);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof start) && std::string_view(start, sizeof start) == SavedFileStart;
}

}  // namespace

void RewriteChecked(CheckedFile& file, std::string_view name) {
    file.Name = name;
    file.Handle = -1;
    file.Temporary.clear();
    // What has the name now; a file that is not ours to change stays as it is.
    struct stat found {};
    mode_t mode = 0666;
    bool replacing = false;
    if (lstat(file.Name.c_str(), &found) == 0) {
        int code = 0;
        std::string why = InTheWay(found, code);
        if (!why.empty()) Fail(file, code, "Rewrite", why);
        if (ReadOnly(found)) Fail(file, EACCES, "Rewrite");
        if (faccessat(AT_FDCWD, file.Name.c_str(), W_OK, AT_EACCESS) != 0) Fail(file, errno, "Rewrite");
        mode = found.st_mode & 07777;
        replacing = true;
    } else if (errno != ENOENT) {
        Fail(file, errno, "Rewrite");
    }
    bool remade = false;
    for (int attempt = 0; attempt < MostAttempts; ++attempt) {
        file.Temporary = TemporaryName(file.Name, static_cast<long>(getpid()), attempt);
        int handle = OpenNew(file.Temporary, mode);
        if (handle >= 0) {
            file.Handle = handle;
            break;
        }
        int error = errno;
        file.Temporary.clear();
        if (error == EEXIST) continue;
        // The folder went (another program removed it): made again once.
        if (error == ENOENT && !remade && RemakeSaveFolder()) {
            remade = true;
            attempt = -1;
            continue;
        }
        Fail(file, error, "Rewrite");
    }
    if (file.Handle < 0) Fail(file, EEXIST, "Rewrite");
    MarkAlive(file.Handle);
    // The old file's permissions, as an old file emptied in place kept them;
    // a new one has the usual ones (the umask's).
    if (replacing && fchmod(file.Handle, mode) != 0) Fail(file, errno, "Rewrite");
}

void WriteChecked(CheckedFile& file, std::string_view text) {
    if (text.empty()) return;
    ssize_t written;
    do {
        written = write(file.Handle, text.data(), text.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) Fail(file, errno, "Write");
    if (static_cast<size_t>(written) != text.size()) Fail(file, ShortWriteError, "Write");
}

void WriteLineChecked(CheckedFile& file, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line += text;
    line += "\r\n";
    WriteChecked(file, line);
}

void CloseChecked(CheckedFile& file) {
    // Whole on the disk before it takes the name: a crash after the rename
    // never finds an empty or half-written file there.
    int flushed;
    do {
        flushed = fsync(file.Handle);
    } while (flushed != 0 && errno == EINTR);
    if (flushed != 0) Fail(file, errno, "Close");
    // Something that is no file may have taken the name meanwhile: it stays.
    struct stat found {};
    if (lstat(file.Name.c_str(), &found) == 0) {
        int code = 0;
        std::string why = InTheWay(found, code);
        if (!why.empty()) Fail(file, code, "Close", why);
    }
    // Renamed while still open, so that the file is never without its mark.
    if (rename(file.Temporary.c_str(), file.Name.c_str()) != 0) Fail(file, errno, "Close");
    file.Temporary.clear();
    int handle = file.Handle;
    file.Handle = -1;
    // The new application has the name, whole on the disk: the save is
    // done, and what fails after this is a warning, not a failed save.
    // Not retried on EINTR: on Linux the handle is gone either way.
    if (close(handle) != 0) SaveWarned(errno, "closing it", file.Name);
    const char* step = "";
    int failed = FlushFolder(step);
    if (failed != 0) SaveWarned(failed, step, file.Name);
}

void RemoveStaleSaveFiles() {
    DIR* folder = opendir(".");
    if (folder == nullptr) return;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        long long process = 0;
        const bool ours = IsTemporaryName(name, process);
        if (!ours && !IsOldTemporaryName(name)) continue;
        struct stat named {};
        if (lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
        int handle = open(name.c_str(), (ours ? O_WRONLY : O_RDWR) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (handle < 0) continue;
        struct stat opened {};
        // Unmarked: no save is writing it (one that is holds its mark until
        // the file has its own name). Still the same file under that name.
        // An old name is a save's only when the file shows it.
        if (flock(handle, LOCK_EX | LOCK_NB) == 0 && fstat(handle, &opened) == 0 &&
            lstat(name.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
            (ours || HoldsASave(handle)))
            unlink(name.c_str());
        close(handle);
    }
    closedir(folder);
}
