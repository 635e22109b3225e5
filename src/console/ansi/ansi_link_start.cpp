// Bringing the link up and ending it: the transport opened, the terminal
// asked what it is and how large, and at every end the terminal's own
// rendition, palette and status line back, the last screen and the music
// given time to reach the caller (bounded), the modes restored.
#include <cstdlib>
#include <string>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_writer.h"
#include "console/break_check.h"
#include "console/console.h"

AnsiLinkSettings LinkSettings;
const LinkTransport* Transport = nullptr;
bool LinkUp = false;
bool LinkIsCterm = false;

namespace {

// After a host's ending signal, how long the terminal's own look (its
// status line, rendition and palette) is given to get out.
constexpr int64_t SignalFlushUs = 50000;

const LinkTransport* chosenTransport = nullptr;
bool ending = false;
int endingStatus = 0;
bool holding = false;  // the last screen stays for the caller to read
bool lastScreenSent = false;
bool signalled = false;  // a host's signal ends the link
// The host's interrupt (not the caller's Ctrl-C) came as a Ctrl-Break.
bool hostInterrupt = false;

void LinkStart() {
    Transport = chosenTransport != nullptr ? chosenTransport : &PlatformLinkTransport();
    ending = false;
    holding = false;
    lastScreenSent = false;
    signalled = false;
    hostInterrupt = false;
    Transport->Open(LinkSettings);
    StartLinkOutput();
    ResetLinkDecoding();
    StartLinkPresent();
    StartLinkMusic();
    LinkUp = true;
    LinkIsCterm = false;
    LearnTerminal();
    std::string restore = LinkResetText();
    restore += LinkStatusLineBack();
    restore += AnsiCursorShow;
    restore += "\r\n";
    Transport->PrepareEmergencyRestore(restore);
}

void LinkPresent() { LinkPresentFrame(false); }

int64_t LinkClockUs() {
    if (Transport != nullptr) return Transport->NowUs();
    return chosenTransport != nullptr ? chosenTransport->NowUs() : PlatformLinkTransport().NowUs();
}

// The settings' end routine, once, then the transport's exit.
[[noreturn]] void LeaveLink(int status) {
    void (*atEnd)(int) = LinkSettings.AtEnd;
    LinkSettings.AtEnd = nullptr;
    if (atEnd != nullptr) atEnd(status);
    Transport->Exit(status);
    std::abort();  // a transport's exit that came back
}

// The last frame, the terminal's own colours back, the cursor shown: once,
// as the program ends.
void SendLastScreen() {
    if (lastScreenSent) return;
    lastScreenSent = true;
    LinkFlushMusic();
    LinkPresentFrame(true);
    LinkSend(LinkResetText());
    LinkSend(AnsiCursorShow);
}

// The program has ended by itself: its last screen stays for the caller to
// read until a key comes or the time is up, counted from when the terminal
// has shown it and played its music (on a slow terminal that is well after
// it went). A hang-up meanwhile ends the run with the program's own
// status; a signal with the signal's.
void HoldLastScreen(int status) {
    holding = true;
    endingStatus = status;
    SendLastScreen();
    if (LinkAwaitTerminal(true)) AnsiLinkWait(LinkNowUs() + LinkSettings.LastScreenUs, true);
    holding = false;
}

// A host's signal: no question to the terminal and no wait for one; the
// terminal's own look back, as far as the link takes it at once.
[[noreturn]] void EndLinkOnSignal(int status, const std::string& why) {
    SetEndReason(why);
    if (LinkUp && !signalled) {
        signalled = true;
        ending = true;
        LinkSend(LinkResetText());
        LinkSend(LinkStatusLineBack());
        LinkSend(AnsiCursorShow);
        LinkFlushUntil(LinkNowUs() + SignalFlushUs);
    }
    LinkUp = false;
    LeaveLink(status);
}

[[noreturn]] void LinkExit(int status) {
    if (LinkUp && !ending && LinkSettings.LastScreenUs > 0 && !BreakPending()) HoldLastScreen(status);
    EndLink(status);
}

}  // namespace

void ConfigureAnsiLink(const AnsiLinkSettings& settings) { LinkSettings = settings; }

void UseLinkTransport(const LinkTransport* transport) { chosenTransport = transport; }

void LinkCarrierLost() {
    // Ended already: the other end left after the last screen; the status says
    // how the program ended, not how the link did.
    int status = ending || holding ? endingStatus : CarrierLostStatus;
    SetEndReason("hang-up");
    LinkUp = false;
    LeaveLink(status);
}

bool LinkActOnSignals() {
    if (signalled || Transport == nullptr) return false;
    LinkSignals signals = Transport->TakeSignals();
    // A hang-up: nobody there to send anything to.
    if (signals.HangUp) LinkCarrierLost();
    if (signals.EndStatus != 0)
        EndLinkOnSignal(signals.EndStatus, "signal " + std::to_string(signals.EndStatus - 128));
    if (signals.Columns > 0 && signals.Rows > 0) LinkWindowSize(signals.Columns, signals.Rows);
    if (signals.Break) {
        hostInterrupt = true;
        SetEndReason("signal 2");
        SignalBreak();
    }
    return signals.Break;
}

void EndLink(int status) {
    if (hostInterrupt) EndLinkOnSignal(status, "signal 2");
    if (LinkUp && !ending) {
        ending = true;
        endingStatus = status;
        SendLastScreen();
        LinkSend(LinkStatusLineBack());
        LinkAwaitTerminal(false);
    }
    LinkUp = false;
    LeaveLink(status);
}

const ConsoleBackend AnsiLinkBackend = {
    LinkStart, LinkPresent, LinkClockUs, AnsiLinkWait, LinkTone, LinkExit,
};
