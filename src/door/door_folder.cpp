/*
 * Repeats TryCallerFolder until it enters or refuses the folder, sleeping after each try that asks
 * for another, and fails with its own message when the tries run out.
 */
#include "door/door_folder.h"

#include <chrono>
#include <thread>

namespace {

// With the pause below, 200 tries sleep 200 x 5 ms, one second in all.
constexpr int MostTries = 200;
// A door ending holds the folder only while it removes it.
constexpr auto Pause = std::chrono::milliseconds(5);

}  // namespace

std::string CallerFolderNamed(const std::string& folder, const std::string& workingDirectory) {
    return "the caller's folder '" + folder + "' in " + workingDirectory;
}

bool OpenCallerFolder(const std::string& folder, const std::string& shown, std::string& what) {
    // Counting from 1 makes the last-try flag true on exactly the 200th call.
    for (int tries = 1; tries <= MostTries; ++tries) {
        switch (TryCallerFolder(folder, shown, tries == MostTries, what)) {
        case FolderTry::Entered:
            return true;
        case FolderTry::Refused:
            return false;
        case FolderTry::Again:
            std::this_thread::sleep_for(Pause);
            break;
        }
    }
    what = shown + " keeps going away while the door makes it";
    return false;
}
