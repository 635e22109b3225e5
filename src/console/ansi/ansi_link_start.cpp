// Bringing the link up and ending it: the transport opened, the terminal
// asked what it is and how large, and at every end the terminal's own
// rendition, palette and status line back, the last screen and the music
// given time to reach the caller (bounded), the modes restored.
#include <cstdlib>

#include "console/ansi/ansi_link_parts.h"
#include "console/ansi/ansi_writer.h"
#include "console/break_check.h"
#include "console/console.h"

AnsiLinkSettings LinkSettings;
const LinkTransport* Transport = nullptr;
bool LinkUp = false;
bool LinkIsCterm = false;

namespace {

// How long the end waits for the last screen to get out to the terminal and
// for the music sent to have played there.
constexpr int64_t FinalFlushUs = 5000000;

const LinkTransport* chosenTransport = nullptr;
bool ending = false;
int endingStatus = 0;
bool holding = false;  // the last screen stays for the caller to read
bool lastScreenSent = false;

void LinkStart() {
    Transport = chosenTransport != nullptr ? chosenTransport : &PlatformLinkTransport();
    ending = false;
    holding = false;
    lastScreenSent = false;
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
// read until a key comes or the time is up. A hang-up meanwhile ends the
// run with the program's own status; a signal with the signal's.
void HoldLastScreen(int status) {
    holding = true;
    endingStatus = status;
    SendLastScreen();
    AnsiLinkWait(LinkNowUs() + LinkSettings.LastScreenUs, true);
    holding = false;
}

[[noreturn]] void LinkExit(int status) {
    if (LinkUp && !ending && LinkSettings.LastScreenUs > 0 && !BreakPending()) HoldLastScreen(status);
    EndLink(status);
}

// The settings' end routine, once, then the transport's exit.
[[noreturn]] void LeaveLink(int status) {
    void (*atEnd)(int) = LinkSettings.AtEnd;
    LinkSettings.AtEnd = nullptr;
    if (atEnd != nullptr) atEnd(status);
    Transport->Exit(status);
    std::abort();  // a transport's exit that came back
}

}  // namespace

void ConfigureAnsiLink(const AnsiLinkSettings& settings) { LinkSettings = settings; }

void UseLinkTransport(const LinkTransport* transport) { chosenTransport = transport; }

void LinkCarrierLost() {
    // Ended already: the other end left after the last screen; the status says
    // how the program ended, not how the link did.
    int status = ending || holding ? endingStatus : CarrierLostStatus;
    LinkUp = false;
    LeaveLink(status);
}

void EndLink(int status) {
    if (LinkUp && !ending) {
        ending = true;
        endingStatus = status;
        SendLastScreen();
        LinkSend(LinkStatusLineBack());
        LinkAwaitTerminal(LinkNowUs() + FinalFlushUs);
    }
    LinkUp = false;
    LeaveLink(status);
}

const ConsoleBackend AnsiLinkBackend = {
    LinkStart, LinkPresent, LinkClockUs, AnsiLinkWait, LinkTone, LinkExit,
};
