// Bringing the link up and ending it on Windows: Winsock, the control
// events (Ctrl-C and Ctrl-Break as Ctrl-Break, the window closed as a
// hang-up), the CTerm question, and at every end the terminal's own
// rendition and palette back.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_writer.h"
#include "console/console.h"
#include "console/windows/windows_link.h"

#include <mmsystem.h>

AnsiLinkSettings LinkSettings;
bool LinkUp = false;
bool LinkIsCterm = false;

namespace {

// How long a terminal may take to say what it is; a terminal that says
// nothing in that time is taken for one without CTerm's palette and music.
constexpr int64_t CtermAnswerUs = 500000;
// How long the end waits for the last screen to get out to the caller.
constexpr int64_t FinalFlushUs = 5000000;
// A closed console window: the status of a hang-up.
constexpr int HangupStatus = 129;

std::atomic<bool> breakArrived{false};
std::atomic<bool> hangupArrived{false};
HANDLE wakeEvent = nullptr;
bool ending = false;
int endingStatus = 0;

BOOL WINAPI OnControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        breakArrived = true;
        SetEvent(wakeEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        hangupArrived = true;
        SetEvent(wakeEvent);
        // The process ends when this returns; the wait ends it first.
        Sleep(3000);
        ExitProcess(HangupStatus);
    default:
        return FALSE;
    }
}

void LinkStart() {
    InstallLinkSignals();
    // Pauses and frames to the millisecond.
    timeBeginPeriod(1);
    StartLinkOutput();
    StartLinkInput();
    LinkUp = true;
    LinkIsCterm = false;
    DetectCterm(CtermAnswerUs);
    StartLinkLimits();
}

void LinkPresent() { LinkPresentFrame(false); }

[[noreturn]] void LinkExit(int status) { EndLink(status); }

}  // namespace

void ConfigureAnsiLink(const AnsiLinkSettings& settings) { LinkSettings = settings; }

void InstallLinkSignals() {
    if (wakeEvent == nullptr) wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

HANDLE LinkWakeEvent() { return wakeEvent; }

bool ActOnLinkSignals() {
    if (hangupArrived) EndLink(HangupStatus);
    if (breakArrived.exchange(false)) {
        SignalBreak();
        return true;
    }
    return false;
}

void PrepareLinkEmergencyRestore() {}
void RestoreLinkModes() {}

void LinkCarrierLost() {
    // Ended already: the caller left after the last screen; the status says
    // how the program ended, not how the link did.
    int status = ending ? endingStatus : CarrierLostStatus;
    LinkUp = false;
    std::fflush(nullptr);
    std::_Exit(status);
}

void EndLink(int status) {
    if (LinkUp && !ending) {
        ending = true;
        endingStatus = status;
        LinkFlushMusic();
        LinkPresentFrame(true);
        LinkSend(LinkResetText());
        LinkSend(AnsiCursorShow);
        LinkFlushUntil(LinkNowUs() + FinalFlushUs);
    }
    LinkUp = false;
    std::fflush(nullptr);
    // Not exit(): the reader's thread may sit in a read of the link, and
    // the C library's exit would wait on nothing but itself.
    std::_Exit(status);
}

const ConsoleBackend AnsiLinkBackend = {
    LinkStart, LinkPresent, LinkNowUs, AnsiLinkWait, LinkTone, LinkExit,
};
