#include "door/door_folder.h"

#include <chrono>
#include <thread>

namespace {

constexpr int MostTries = 200;
// A door ending holds the folder only while it removes it.
constexpr auto Pause = std::chrono::milliseconds(5);

}  // namespace

bool OpenCallerFolder(const std::string& folder, std::string& what) {
    for (int tries = 1; tries <= MostTries; ++tries) {
        switch (TryCallerFolder(folder, tries == MostTries, what)) {
        case FolderTry::Entered:
            return true;
        case FolderTry::Refused:
            return false;
        case FolderTry::Again:
            std::this_thread::sleep_for(Pause);
            break;
        }
    }
    what = "the caller's folder '" + folder + "' keeps going away while the door makes it";
    return false;
}
