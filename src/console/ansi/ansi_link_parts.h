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
// More than the queue's share of output is still on its way: a frame now
// would only add to the queue.
bool LinkBehind();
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
// The device-attributes question and its answer: sends the query and reads
// the reply for at most timeoutUs, keys that arrive meanwhile kept.
void DetectCterm(int64_t timeoutUs);

// Drawing.
// Nothing is known of what the terminal shows.
void StartLinkPresent();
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
// reach the terminal as it went out (one that a slow link holds up plays
// that much later still). 0 on a terminal without music.
int64_t LinkMusicLeftUs();

// The earlier of two times, -1 counting as never.
int64_t Earlier(int64_t a, int64_t b);
// How often a link that fell behind is looked at again.
constexpr int64_t BehindRecheckUs = 20000;

// The console's wait on the link (the backend's Wait).
void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey);

// Ends the program: the last frame, the terminal's own colours back, the
// output sent out (for a bounded time), the modes restored.
[[noreturn]] void EndLink(int status);
