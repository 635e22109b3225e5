// Shared state of the ANSI-BBS link's pieces. Only the link's own files
// include it; none of them includes a system header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ansi/ansi_link.h"
#include "console/ansi/link_transport.h"

extern AnsiLinkSettings LinkSettings;
// The transport the link runs on, from its start.
extern const LinkTransport* Transport;
// Between a successful start and the end.
extern bool LinkUp;
// The terminal answered the device-attributes query as CTerm does.
extern bool LinkIsCterm;

// Status when the other end hangs up (as a hang-up signal would give).
constexpr int CarrierLostStatus = 129;

inline int64_t LinkNowUs() { return Transport->NowUs(); }

// Output. Bytes are queued in the program and written without blocking.
void StartLinkOutput();
void LinkSend(std::string_view bytes);  // telnet IAC doubling applied here
// Writes what the link takes now; true when nothing is left in the program.
bool LinkFlushSome();
// Writes until nothing is left or the time comes (carrier loss ends it).
void LinkFlushUntil(int64_t deadlineUs);
bool LinkOutputPending();
size_t LinkBytesUnsent();  // in the program's queue
// More than the queue's share of output is still on its way: a frame now
// would only add to the queue.
bool LinkBehind();
// The terminal shows what it gets at this many bytes a second, whatever
// the link carries (0: as fast as it comes).
void SetLinkEmulatedRate(long bytesPerSecond);
// Pacing by the terminal's answers: the bytes queued since the start; the
// terminal has shown this many of them (a question sent after them was
// answered); whether what is not known to be shown counts as still on its
// way.
uint64_t LinkBytesQueued();
void LinkTerminalHas(uint64_t bytes);
void SetLinkPacedByAnswers(bool paced);
// The terminal's answer to the question on its way after what it was sent
// is later than its answers take over the link alone: it still shows.
bool LinkTerminalLate();
// A telnet command, sent as it is (its IAC not doubled).
void LinkSendTelnetCommand(std::string_view command);
// Whether a frame of this many bytes keeps the queue within that share.
bool LinkRoomFor(size_t bytes);
// Everything sent has reached the other end (as far as the platform tells).
bool LinkIdle();
// The other end is gone: end at once (a save never waits on the link).
[[noreturn]] void LinkCarrierLost();

// Input: the bytes' way to keys.
// Past this many unread key bytes the link is left unread until the
// program has taken them.
constexpr size_t MostUnreadKeys = 64 * 1024;
void ResetLinkDecoding();
// Reads once what has arrived and passes it on; false when nothing had.
bool LinkReadInput();
// Bytes that arrived at `now`: telnet out, the awaited reply out, keys on.
void LinkDecodeBytes(std::string_view bytes, int64_t now);
// Whether the link is to be read now: not while the program has a flood of
// unread keys (the rest waits in the link, which slows the sender down).
bool LinkWantsInput();
// A lone Escape becomes a key once its wait is over: when that is (-1: no
// Escape waiting), and the check that hands it over.
int64_t LinkInputExpiryUs();
void LinkExpireInput(int64_t nowUs);
// A Ctrl-C arrived since the last call (passed on with SignalBreak).
bool LinkTakeBreakSeen();
// The terminal's answers so far (device attributes, cursor positions,
// settings) and the telnet client's window sizes.
struct CtermReplyScanner;
struct TelnetReceiver;
const CtermReplyScanner& LinkAnswers();
const TelnetReceiver& LinkTelnet();
// Reads what arrives, keys kept, until `done` says so or the time comes
// (a hang-up ends the program); the output is flushed meanwhile.
void LinkWaitFor(int64_t deadlineUs, bool (*done)());

// The caller's screen (ansi_link_size.cpp). The questions of the start: what
// the terminal is, its size, its status line and its emulated speed; keys
// that arrive meanwhile are kept.
void LearnTerminal();
// Something the terminal said may have changed its size.
void LinkSizeNews();
// The window is known to have this size now (the platform says so), and
// what follows a change of size: the notice drawn again, or the program.
void LinkWindowSize(int columns, int rows);
void LinkSizeChanged();
// A frame went out after the link was quiet since quietSinceUs: a terminal
// whose window says nothing by itself is asked its size (not too often).
void LinkAskSizeIfIdle(int64_t quietSinceUs);
// The screen is known to be smaller than 80x25: the notice stands in for
// the program, whose key waits last until the screen grows.
bool LinkScreenTooSmall();
// While the screen is too small: when to ask its size again (-1: never),
// and the asking.
int64_t LinkSizeRecheckUs();
void LinkRecheckSize(int64_t nowUs);
// A frame went out: on a terminal paced by its answers, a question after
// it (unless one is on its way, or the frame is small), whose
// answer says the frame was shown. The same whatever went since the last
// question, for a frame that waits for the answer.
void LinkMarkFrame(size_t frameBytes);
void LinkAskWhatIsShown();
// When a question after a frame is overdue (-1: none is on its way), and
// the check that stops waiting for answers once one is.
int64_t LinkPacingCheckUs();
void LinkCheckPacing(int64_t nowUs);
// The terminal's cursor went elsewhere: taken back to the program's.
void LinkPutCursorBack();
// Shows the notice in place of the program's screen, for the window's size
// and with the program's bottom-row line (again when either changed); the
// cursor hidden while it stands.
void LinkShowSizeNotice();
// The bytes that give the terminal its status line back; empty when the
// link did not take it away.
std::string LinkStatusLineBack();
// After the last bytes: waits until the terminal has them (its answer to a
// question after them) and the music it was sent has played there, for as
// long as the terminal's pace needs (not at all for a terminal that has
// stopped answering); with stopOnKey a key ends it sooner (false then).
bool LinkAwaitTerminal(bool stopOnKey);

// Drawing.
// Nothing is known of what the terminal shows.
void StartLinkPresent();
// The terminal's screen and palette were changed behind the writer's back:
// the next frame draws everything.
void LinkForgetScreen();
void LinkPresentFrame(bool evenIfBehind);
// A frame was skipped because the link was behind; the wait loop sends
// the next one once it has caught up.
extern bool LinkFrameOwed;
// Bytes that leave the terminal as the program found it (rendition,
// cursor, palette); for the end and for a fatal signal.
std::string LinkResetText();

// The speaker as ANSI music.
void StartLinkMusic();  // nothing sent yet
void LinkTone(int hz);
void LinkFlushMusic();
// How many microseconds of the music already sent still play at the
// terminal, as of now: from what was sent and when, each string taken to
// reach the terminal lagUs after it went out (the terminal plays them one
// after another, so a tune held up that long ends that much later). 0 on
// a terminal without music.
int64_t LinkMusicLeftUs(int64_t lagUs = 0);
// The music strings of the tune sent last (up to its last 64, in no
// order): when each went, and the bytes queued with it.
struct LinkMusicSent {
    int64_t SentUs;
    uint64_t After;
};
unsigned LinkMusicSentLately(const LinkMusicSent*& strings);

// The earlier of two times, -1 counting as never.
int64_t Earlier(int64_t a, int64_t b);
// How often a link that fell behind is looked at again.
constexpr int64_t BehindRecheckUs = 20000;

// Acts on the platform's signals that arrived: a hang-up ends the link at
// once, another ending signal gives the terminal its own look back and
// ends it; a Ctrl-Break is passed on (true then).
bool LinkActOnSignals();

// The console's wait on the link (the backend's Wait).
void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey);

// Ends the program: the last frame, the terminal's own colours back, the
// output sent out (for a bounded time), the modes restored.
[[noreturn]] void EndLink(int status);
