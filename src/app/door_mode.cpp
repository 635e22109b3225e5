// Door mode: the drop file checked line by line, the caller's link found and
// checked, the caller's own folder made and entered, and then the whole
// program on the ANSI-BBS link. Nothing reaches the caller before every
// check has passed.
#include "app/door_mode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/door32_file.h"
#include "app/door_limits.h"
#include "app/door_system.h"
#include "app/main_menu.h"
#include "console/ansi/ansi_link.h"

namespace {

// Test hook: the length of a minute of the door's limits, in milliseconds,
// so that the end-to-end tests see a time limit run out in seconds. Not
// for use on a BBS.
constexpr const char* MinuteHook = "VORNAPP_TEST_MINUTE_MS";

int Refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

int64_t MinuteUs() {
    const char* hook = std::getenv(MinuteHook);
    if (hook == nullptr) return 60 * int64_t{1000000};
    char* end = nullptr;
    long ms = std::strtol(hook, &end, 10);
    if (end == hook || *end != '\0' || ms < 1 || ms > 60000) return 60 * int64_t{1000000};
    return ms * int64_t{1000};
}

}  // namespace

int RunDoor(const CommandLine& commandLine) {
    const std::string& path = commandLine.DropFile;
    Door32Info info;
    std::string message;
    if (!ReadDoor32File(path, info, message)) return Refuse(message);
    if (info.CommType == DoorCommType::Serial)
        return Refuse(Door32Message(path, {1, "comm type 1 (a serial port) is not supported: vornapp runs on a "
                                              "telnet socket (2) or on standard input and output (0)"}));
    if (info.Emulation == 0)
        return Refuse(Door32Message(path, {10, "emulation 0 (plain ASCII) is not supported: vornapp needs an "
                                               "ANSI terminal"}));

    AnsiLinkSettings settings;
    if (commandLine.Stdio || info.CommType == DoorCommType::Local) {
        if (!DoorStandardStreamsOpen())
            return Refuse("vornapp: standard input and output must both be open for a door on them");
        settings.InputFd = 0;  // standard input and output
        settings.OutputFd = 1;
        settings.Telnet = false;
        // A terminal there (a sysop trying the door at his console) is put
        // in raw mode for the run and given its modes back at the end.
        settings.LocalTerminal = DoorInputIsTerminal();
    } else {
        std::string what;
        if (!CheckDoorSocket(info.CommHandle, what)) return Refuse(Door32Message(path, {2, what}));
        settings.InputFd = settings.OutputFd = info.CommHandle;
        settings.Telnet = true;
    }
    settings.EscapeWaitUs = AnsiEscapeWaitFromText(std::getenv("ESCDELAY"));
    SetDoorLimits({info.MinutesLeft, commandLine.IdleMinutes, MinuteUs()});

    std::string what;
    if (!EnterCallerFolder(info.UserRecord, what)) return Refuse("vornapp: " + what);

    ConfigureAnsiLink(settings);
    UseBackend(AnsiLinkBackend);
    RunMainMenu(StartDoorLimits);
    return 0;
}
