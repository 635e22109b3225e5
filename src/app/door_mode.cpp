// Door mode: the drop file read by its format's reader, which describes the
// caller or refuses the file; the caller's own folder made and entered, and
// then the whole program on the ANSI-BBS link. Nothing reaches the caller
// before every check has passed. At the end, however the program ends, the
// sysop's log gets its line and a caller's folder that holds nothing goes.
#include "app/door_mode.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "door/door_caller.h"
#include "door/door_limits.h"
#include "door/door_log.h"
#include "door/door_system.h"
#include "door/drop_file.h"
#include "door/drop_file_lines.h"
#include "app/main_menu.h"
#include "appfile/checked_file.h"
#include "appfile/save_failure.h"
#include "console/ansi/ansi_link.h"
#include "console/console.h"
#include "netmail/netmail_queue.h"

namespace {

// Test hook: the length of a minute of the door's limits, in milliseconds,
// so that the end-to-end tests see a time limit run out in seconds. Not
// for use on a BBS.
constexpr const char* MinuteHook = "VORNAPP_TEST_MINUTE_MS";

int Refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", WithoutControls(message).c_str());
    DoorLog("refused (status 1): " + message);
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

// Who the log's lines are about.
std::string runNames;

// A save that failed: one line for the sysop, before the end line.
void ReportSaveFailure(const std::string& line) {
    std::fprintf(stderr, "vornapp: the caller's application was not saved: %s\n", line.c_str());
    DoorLog("save failed: " + line + ", " + runNames);
}

// A save that succeeded, with a step after it that failed.
void ReportSaveWarning(const std::string& line) {
    std::fprintf(stderr, "vornapp: warning: %s\n", line.c_str());
    DoorLog("save warning: " + line + ", " + runNames);
}

// The link runs it once, however the door ends.
void EndOfDoorRun(int status) {
    LeaveCallerFolder();
    std::string netmail = InboundLogText();
    // The sysop hears of a netmail not dropped on standard error as well.
    std::string trouble = InboundTroubleLine();
    if (!trouble.empty()) std::fprintf(stderr, "%s\n", WithoutControls(trouble).c_str());
    // "end: status 0 (quit), ...": the status where scripts read it, then how.
    std::string how(EndReason());
    DoorLog("end: status " + std::to_string(status) + (how.empty() ? "" : " (" + how + ")") + ", " + runNames +
            (netmail.empty() ? "" : ", " + netmail));
}

// "node 1, record 42", or the name for a format without record numbers.
std::string Names(const DoorCaller& caller) {
    std::string text = "node ";
    text += caller.Node >= 0 ? std::to_string(caller.Node) : std::string("?");
    text += caller.Kind == DropFileKind::Dorinfo ? ", name " : ", record ";
    return text + caller.Folder;
}

}  // namespace

int RunDoor(const CommandLine& commandLine) {
    std::string message;
    if (!commandLine.LogFile.empty() && !OpenDoorLog(commandLine.LogFile, message)) return Refuse(message);

    const std::string& path = commandLine.DropFile;
    std::optional<DropFileKind> kind;
    if (commandLine.DropFileIsDoor32) kind = DropFileKind::Door32;
    DoorCaller caller;
    if (!ReadDropFile(path, kind, commandLine.Stdio, caller, message)) return Refuse(message);

    AnsiLinkSettings settings;
    if (caller.OnSocket) {
        settings.InputFd = settings.OutputFd = caller.Socket;
        settings.Telnet = true;
    } else {
        if (!DoorStandardStreamsOpen())
            return Refuse("vornapp: standard input and output must both be open for a door on them");
        settings.InputFd = 0;  // standard input and output
        settings.OutputFd = 1;
        settings.Telnet = false;
        // A terminal there (a sysop trying the door at his console) is put
        // in raw mode for the run and given its modes back at the end.
        settings.LocalTerminal = DoorInputIsTerminal();
    }
    settings.EscapeWaitUs = AnsiEscapeWaitFromText(std::getenv("ESCDELAY"));
    settings.LastScreenUs = DoorLastScreenUs;
    SetDoorLimits({caller.MinutesLeft, commandLine.IdleMinutes, MinuteUs()});

    // Made absolute here, before the door moves into the caller's folder.
    if (!commandLine.Inbound.empty() && !UseInbound(commandLine.Inbound, message)) {
        std::fprintf(stderr, "%s\n", WithoutControls(message).c_str());
        DoorLog("refused (status " + std::to_string(UsageStatus) + "): " + message);
        return UsageStatus;
    }

    std::string what;
    if (!EnterCallerFolder(caller.Folder, what)) return Refuse("vornapp: " + what);
    RemoveStaleSaveFiles();
    SetSaveFolderRemake(RemakeCallerFolder);
    SetSaveFailureReport(ReportSaveFailure);
    SetSaveWarningReport(ReportSaveWarning);
    // From here the caller's screen is the program's: the door's own lines
    // (a failed save's) go to the log alone where standard error is that
    // screen too. A refusal above comes before anything reaches the caller.
    bool errorOnScreen = DoorErrorIsCallersScreen(caller.OnSocket ? caller.Socket : 0) ||
                         (!caller.OnSocket && DoorErrorIsCallersScreen(1));
    if (errorOnScreen) DoorSilenceStandardError();

    runNames = Names(caller);
    SetDoorCaller(caller.Name, runNames, caller.Folder);
    // The path as the host gave it, escaped: a line end in it makes no line.
    DoorLog("start: " + std::string(DropFileKindName(caller.Kind)) + " " + DropPrintable(path, path.size()) + ", " +
            runNames +
            (caller.OnSocket ? ", socket " + std::to_string(caller.Socket) : std::string(", standard I/O")) + ", " +
            std::to_string(caller.MinutesLeft) + " minutes left");
    // However the door ends (the program's end, a hang-up, a signal, the
    // caller's time), the link's end is the door's end too.
    settings.AtEnd = EndOfDoorRun;

    ConfigureAnsiLink(settings);
    UseBackend(AnsiLinkBackend);
    RunMainMenu(StartDoorLimits);
}
