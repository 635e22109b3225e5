#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/device_choice.h"
#include "app/door_mode.h"
#include "door/door_log.h"
#include "app/main_menu.h"
#include "app/version.h"
#include "appfile/checked_file.h"
#include "appfile/save_failure.h"
#include "netmail/netmail_queue.h"

namespace {

// At the very end, once the terminal is given back: what became of the
// netmail.
void SayWhatWasQueued() {
    std::string line = OutboundEndLine();
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

// Then what went wrong after a save that succeeded (its folder not flushed).
void SayTheSaveWarning() {
    if (!SaveWarning().empty()) std::fprintf(stderr, "vornapp: warning: %s\n", SaveWarning().c_str());
}

// --help and --version: the text, then a check that it got out.
int PrintAndEnd(void (*print)(std::FILE*)) {
    print(stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("vornapp: cannot write to standard output");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine commandLine;
    if (!ParseCommandLine(argc, argv, commandLine, stderr)) {
        // A door's command line that is wrong still reaches its log, when it names one.
        std::string log = LogFileNamed(argc, argv);
        std::string unused;
        if (!log.empty() && OpenDoorLog(log, unused))
            DoorLog("refused (status " + std::to_string(UsageStatus) + "): " + CommandLineRefusal());
        return UsageStatus;
    }
    switch (commandLine.Action) {
    case ProgramAction::Help:
        return PrintAndEnd(PrintUsage);
    case ProgramAction::Version:
        return PrintAndEnd(PrintVersion);
    case ProgramAction::Run:
        break;
    }
    if (commandLine.Door) return RunDoor(commandLine);
    if (!commandLine.Outbound.empty()) {
        std::string why;
        if (!UseOutbound(commandLine.Outbound, why)) {
            std::fprintf(stderr, "%s\n", WithoutControls(why).c_str());
            return UsageStatus;
        }
    }
    // Before anything touches a terminal: a full-screen program has nothing
    // to show into a file or a pipe, and nothing to read from one.
    if (!StandardStreamsAreTerminals()) {
        std::fputs("vornapp: needs a terminal on standard input and output\n", stderr);
        return 1;
    }
    if (!commandLine.Outbound.empty()) std::atexit(SayWhatWasQueued);
    std::atexit(SayTheSaveWarning);
    RemoveStaleSaveFiles();
    UseBackend(ChooseLocalDevice(commandLine));
    RunMainMenu();
}
