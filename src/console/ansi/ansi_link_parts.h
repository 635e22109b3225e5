// Shared state of the ANSI-BBS link's pieces. Only the link's own files
// include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ansi/ansi_link.h"

extern AnsiLinkSettings LinkSettings;
// Between a successful start and the end.
extern bool LinkUp;
// The terminal answered the device-attributes query as CTerm does.
extern bool LinkIsCterm;

// Status of a door whose caller hung up (as a hang-up signal would give).
constexpr int CarrierLostStatus = 129;

int64_t LinkNowUs();

// Output. Bytes are queued in the program and written without blocking.
void LinkSend(std::string_view bytes);  // telnet IAC doubling applied here
// Writes what the link takes now; true when nothing is left in the program.
bool LinkFlushSome();
// Writes until nothing is left or the time comes (carrier loss ends it).
void LinkFlushUntil(int64_t deadlineUs);
bool LinkOutputPending();
// More than about a second of output is still on its way: a frame now
// would only add to the queue.
bool LinkBehind();
// Whether a frame of this many bytes keeps the queue within that second.
bool LinkRoomFor(size_t bytes);
// The caller is gone: end at once (a save never waits on the link).
[[noreturn]] void LinkCarrierLost();
void StartLinkOutput();

// Input: reads what has arrived and passes the keys on.
void StartLinkInput();
// Reads once; false when nothing could be read now.
bool LinkReadInput();
// Whether the link is to be read now: not while the program has a flood of
// unread keys (the rest waits in the link, which slows the sender down).
bool LinkWantsInput();
// A lone Escape becomes a key once its wait is over: when that is (-1: no
// Escape waiting), and the check that hands it over.
int64_t LinkInputExpiryUs();
void LinkExpireInput(int64_t nowUs);
// A key byte (or Ctrl-C) arrived since the last call.
bool LinkTakeKeySeen();
// A Ctrl-C arrived since the last call (passed on with SignalBreak).
bool LinkTakeBreakSeen();
// The device-attributes answer: sends the query and reads the reply for
// at most timeoutUs, keys that arrive meanwhile kept.
void DetectCterm(int64_t timeoutUs);

// The bytes' way to keys, the same on every platform (the platform reads).
// Past this many unread key bytes the link is left unread until the
// program has taken them.
constexpr size_t MostUnreadKeys = 64 * 1024;
void ResetLinkDecoding();
// Bytes that arrived at `now`: telnet out, the awaited reply out, keys on.
void LinkDecodeBytes(std::string_view bytes, int64_t now);
// The device-attributes query sent and its reply awaited; settled once
// the reply (or another) is in; the end hands held bytes on as keys.
void BeginCtermScan();
bool CtermScanSettled();
void EndCtermScan();

// Drawing.
void LinkPresentFrame(bool evenIfBehind);
// A frame was skipped because the link was behind; the wait loop sends
// the next one once it has caught up.
extern bool LinkFrameOwed;
// A line on the bottom row over whatever the program shows, until untilUs
// (-1: until the end).
void LinkShowNotice(std::string_view text, int64_t untilUs);
int64_t LinkNoticeEndUs();
void LinkClearNotice();
// Bytes that leave the terminal as the program found it (rendition,
// cursor, palette); for the end and for a fatal signal.
std::string LinkResetText();

// The speaker as ANSI music.
void LinkTone(int hz);
void LinkFlushMusic();

// Signals.
void InstallLinkSignals();
int LinkWakeFd();
void DrainLinkWake();
// Acts on signals that arrived; true when a Ctrl-Break was passed on.
bool ActOnLinkSignals();
void PrepareLinkEmergencyRestore();
// Terminal modes back (local terminal only).
void RestoreLinkModes();

// The limits of a door (time left, idle time), checked by the wait loop.
void StartLinkLimits();
// Acts on the limits; atKeyWait: the program waits for a key here, so the
// door may end here without cutting anything short.
void CheckLinkLimits(int64_t nowUs, bool atKeyWait);
// When the limits next need a look (-1: never).
int64_t LinkLimitsWakeUs();
void LinkKeyArrived(int64_t nowUs);

// The earlier of two times, -1 counting as never.
int64_t Earlier(int64_t a, int64_t b);
// How often a link that fell behind is looked at again.
constexpr int64_t BehindRecheckUs = 20000;
// One pass of the wait before it sleeps, the same on every platform: true
// when the wait is over; otherwise `wake` is when to look again (-1: only
// when something arrives).
bool LinkWaitPass(int64_t deadlineUs, bool stopOnKey, int64_t& wake);

// The console's wait on the link (the backend's Wait).
void AnsiLinkWait(int64_t deadlineUs, bool stopOnKey);

// Ends the program: the last frame, the terminal's own colours back, the
// output sent out (for a bounded time), the modes restored.
[[noreturn]] void EndLink(int status);
