#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/command_line.h"
#include "app/device_choice.h"
#include "app/door_mode.h"
#include "door/door_log.h"
#include "app/main_menu.h"
#include "app/netmail_signals.h"
#include "app/hub_mode.h"
#include "app/version.h"
#include "appfile/checked_file.h"
#include "appfile/save_failure.h"
#include "netmail/netmail_queue.h"
#include "ui/prompt.h"

namespace {

// Test hook: how long the end waits for a busy mailer, in milliseconds, so
// that the end-to-end tests see it run out. Not for use otherwise.
constexpr const char* EndWaitHook = "VORNAPP_TEST_NETMAIL_WAIT_MS";

void ReadEndWaitHook() {
    const char* hook = std::getenv(EndWaitHook);
    if (hook == nullptr) return;
    char* end = nullptr;
    long ms = std::strtol(hook, &end, 10);
    if (end != hook && *end == '\0' && ms >= 0 && ms <= 600000) NetmailEndWaitMs = static_cast<int>(ms);
}

// At the very end, once the terminal is given back: the netmail that waits
// for a busy mailer tried for a while, then what became of the netmail.
void SayWhatWasQueued() {
    FinishWaitingNetmail();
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
    ConnectNetmailToSignals();
    for (const std::string& flag : commandLine.Flags) AddNetmailFlag(flag);
    ReadEndWaitHook();
    if (commandLine.Door) return RunDoor(commandLine);
    if (commandLine.Hub && HubModeForScripts(commandLine)) return RunHubForScripts(commandLine);
    if (commandLine.Hub && !HubScreenCanStart(commandLine)) return UsageStatus;
    if (!commandLine.Outbound.empty() && !commandLine.Hub) {
        std::string why;
        if (!UseOutbound(commandLine.Outbound, why)) {
            std::fprintf(stderr, "%s\n", WithoutControls(why).c_str());
            return UsageStatus;
        }
    }
    // A saved application queued again: no screen, one line.
    if (!commandLine.Queue.empty()) {
        int status = QueueApplicationFile(commandLine.Queue);
        SayWhatWasQueued();
        return status;
    }
    // Before anything touches a terminal: a full-screen program has nothing
    // to show into a file or a pipe, and nothing to read from one.
    if (!StandardStreamsAreTerminals()) {
        std::fputs("vornapp: needs a terminal on standard input and output\n", stderr);
        return 1;
    }
    if (commandLine.Hub) {
        UseBackend(ChooseLocalDevice(commandLine));
        RunHubScreenMode(commandLine);
    }
    if (!commandLine.Outbound.empty()) {
        // An earlier run's netmail first.
        RetryWaitingNetmail();
        std::atexit(SayWhatWasQueued);
        // Each prompt gives a netmail that waits for the mailer another try.
        SetPromptHook(RetryWaitingNetmail);
    }
    std::atexit(SayTheSaveWarning);
    RemoveStaleSaveFiles();
    UseBackend(ChooseLocalDevice(commandLine));
    RunMainMenu();
}
