// A scripted transport for the ANSI-BBS link on the headless console's
// virtual clock: what the caller sends and when, how fast the link carries
// the door's output (and when it stops reading), when the caller hangs up;
// and a record of how often the link woke and what it sent when.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ansi_model_terminal.h"
#include "console/ansi/link_transport.h"
#include "console/headless/headless.h"

struct ScriptedArrival {
    int64_t AtUs;
    std::string Bytes;
};

struct SentChunk {
    int64_t AtUs;
    std::string Bytes;
};

struct LinkScript {
    // What the caller sends.
    std::deque<ScriptedArrival> Input;
    // The caller hangs up then (-1: never).
    int64_t HangUpUs = -1;
    // Bytes a second the link carries to the caller (0: as fast as they
    // come) and the most it holds on its way; from StopReadingUs on the
    // caller reads nothing more.
    int64_t BytesPerSecond = 0;
    long Capacity = 4096;
    int64_t StopReadingUs = -1;
    // The platform can tell how much the link still holds.
    bool KnowsQueue = true;

    // How late a wait that sleeps wakes, given the count of waits so far
    // (the system's wake-ups); unset: on the dot.
    std::function<int64_t(int wait)> WakesLateUs;
    // Every look at the link's clock finds it this much later (0: the
    // clock stands still between waits).
    int64_t ClockMovesUs = 0;

    // Called with every chunk the link takes, as it takes it.
    std::function<void(const std::string&)> OnWrite;
    // The caller's terminal, if any: it sees every chunk as it is taken,
    // and what it answers arrives AnswerAfterUs later (telnet aside).
    ModelTerminal* Caller = nullptr;
    int64_t AnswerAfterUs = 1000;
    // The caller shows what it gets at this many bytes a second, however
    // fast the link reads (0: at once), as a terminal that emulates a slow
    // line does: its answers come once it has shown what came before them.
    int64_t CallerShowsBytesPerSecond = 0;
    int64_t CallerShownUntilUs = 0;

    // The record.
    std::vector<SentChunk> Sent;
    std::string AllSent;
    int DeviceWaits = 0;     // every wait of the console on the link
    int Waits = 0;           // every wait of the transport
    int WaitsNotSlept = 0;   // of them, those whose time had come already
    long MostHeld = 0;

    // The state of the link.
    long Held = 0;  // written, not yet carried
    int64_t CarriedUntilUs = 0;
};

inline LinkScript* ActiveScript = nullptr;

// The CTerm's answer to the device-attributes question.
constexpr const char* ScriptedCtermAnswer = "\033[=67;84;101;114;109;1;316c";

namespace link_script {

// Carries what the link's rate allows up to now.
inline void Carry() {
    LinkScript& s = *ActiveScript;
    int64_t now = HeadlessNowUs();
    if (s.BytesPerSecond <= 0) {
        if (s.StopReadingUs < 0 || now < s.StopReadingUs) s.Held = 0;
        s.CarriedUntilUs = now;
        return;
    }
    int64_t until = now;
    if (s.StopReadingUs >= 0) until = std::min(until, s.StopReadingUs);
    if (until <= s.CarriedUntilUs) return;
    long carried = static_cast<long>((until - s.CarriedUntilUs) * s.BytesPerSecond / 1000000);
    if (carried == 0) return;
    s.CarriedUntilUs += carried * 1000000 / s.BytesPerSecond;
    s.Held = std::max(0L, s.Held - carried);
}

inline bool HungUp() { return ActiveScript->HangUpUs >= 0 && HeadlessNowUs() >= ActiveScript->HangUpUs; }

inline void Open(const AnsiLinkSettings&) {}

inline LinkRead Read(std::string& bytes) {
    LinkScript& s = *ActiveScript;
    bool got = false;
    while (!s.Input.empty() && s.Input.front().AtUs <= HeadlessNowUs()) {
        bytes += s.Input.front().Bytes;
        s.Input.pop_front();
        got = true;
    }
    if (got) return LinkRead::Bytes;
    return HungUp() ? LinkRead::Closed : LinkRead::Nothing;
}

inline long Write(const char* bytes, size_t length) {
    LinkScript& s = *ActiveScript;
    if (HungUp()) return -1;
    Carry();
    long room = s.Capacity - s.Held;
    long n = std::min<long>(room, static_cast<long>(length));
    if (n <= 0) return 0;
    s.Held += n;
    s.MostHeld = std::max(s.MostHeld, s.Held);
    std::string chunk(bytes, static_cast<size_t>(n));
    s.Sent.push_back({HeadlessNowUs(), chunk});
    s.AllSent += chunk;
    if (s.OnWrite) s.OnWrite(chunk);
    if (s.Caller != nullptr) {
        ModelFeed(*s.Caller, chunk);
        s.CallerShownUntilUs = std::max(s.CallerShownUntilUs, HeadlessNowUs());
        if (s.CallerShowsBytesPerSecond > 0) s.CallerShownUntilUs += n * 1000000 / s.CallerShowsBytesPerSecond;
        if (!s.Caller->Replies.empty()) {
            ScriptedArrival answer{s.CallerShownUntilUs + s.AnswerAfterUs, s.Caller->Replies};
            s.Caller->Replies.clear();
            auto at = std::find_if(s.Input.begin(), s.Input.end(),
                                   [&answer](const ScriptedArrival& a) { return a.AtUs > answer.AtUs; });
            s.Input.insert(at, answer);
        }
    }
    if (s.BytesPerSecond <= 0 && (s.StopReadingUs < 0 || HeadlessNowUs() < s.StopReadingUs)) s.Held = 0;
    return n;
}

inline long Queued() {
    if (!ActiveScript->KnowsQueue) return -1;
    Carry();
    return ActiveScript->Held;
}

// When the link next has room for a byte (-1: never).
inline int64_t RoomAtUs() {
    LinkScript& s = *ActiveScript;
    if (s.Held < s.Capacity) return HeadlessNowUs();
    if (s.BytesPerSecond <= 0 || s.StopReadingUs >= 0) return -1;
    return s.CarriedUntilUs + 1000000 / s.BytesPerSecond;
}

inline unsigned Wait(int64_t deadlineUs, bool wantInput, bool wantRoom) {
    LinkScript& s = *ActiveScript;
    if (++s.Waits > 100000) throw std::runtime_error("the link spins: 100000 waits");
    Carry();
    int64_t now = HeadlessNowUs();
    int64_t until = deadlineUs;
    auto earlier = [&until](int64_t t) {
        if (t >= 0 && (until < 0 || t < until)) until = t;
    };
    if (wantInput && !s.Input.empty()) earlier(s.Input.front().AtUs);
    earlier(s.HangUpUs);
    if (wantRoom) earlier(RoomAtUs());
    if (until < 0) throw std::runtime_error("the link waits for ever with nothing to come");
    if (until <= now) ++s.WaitsNotSlept;
    if (until > now && s.WakesLateUs) until += s.WakesLateUs(s.Waits);
    HeadlessAdvanceTo(until);
    Carry();
    unsigned woke = 0;
    if (wantInput && !s.Input.empty() && s.Input.front().AtUs <= HeadlessNowUs()) woke |= WokeInput;
    if (HungUp()) woke |= WokeHangUp;
    if (wantRoom && s.Held < s.Capacity) woke |= WokeRoom;
    return woke;
}

inline int64_t NowUs() {
    // A real clock moves on between two looks at it.
    if (ActiveScript->ClockMovesUs > 0) HeadlessAdvanceTo(HeadlessNowUs() + ActiveScript->ClockMovesUs);
    return HeadlessNowUs();
}
inline LinkSignals TakeSignals() { return {}; }
inline void PrepareEmergencyRestore(std::string_view) {}
[[noreturn]] inline void Exit(int status) { throw ProgramEnded{status}; }

}  // namespace link_script

inline const LinkTransport ScriptedTransport = {
    link_script::Open,  link_script::Read,        link_script::Write,
    link_script::Queued, link_script::Wait,       link_script::NowUs,
    link_script::TakeSignals, link_script::PrepareEmergencyRestore, link_script::Exit,
};

namespace link_script {

// The link's own device, its waits counted: one that returns at once
// again and again is a spin.
inline void CountedWait(int64_t deadlineUs, bool stopOnKey) {
    if (++ActiveScript->DeviceWaits > 100000) throw std::runtime_error("the console spins: 100000 waits");
    AnsiLinkBackend.Wait(deadlineUs, stopOnKey);
}
inline void Start() { AnsiLinkBackend.Start(); }
inline void Present() { AnsiLinkBackend.Present(); }
inline int64_t Clock() { return AnsiLinkBackend.NowUs(); }
inline void Tone(int hz) { AnsiLinkBackend.Tone(hz); }
[[noreturn]] inline void End(int status) {
    AnsiLinkBackend.Exit(status);
    throw ProgramEnded{status};
}

}  // namespace link_script

inline const ConsoleBackend ScriptedLinkBackend = {
    link_script::Start, link_script::Present, link_script::Clock,
    link_script::CountedWait, link_script::Tone, link_script::End,
};

// The link on the script from now on (the headless console's clock reset).
inline void UseScriptedLink(LinkScript& script, const AnsiLinkSettings& settings = {}) {
    HeadlessReset();
    ActiveScript = &script;
    ConfigureAnsiLink(settings);
    UseLinkTransport(&ScriptedTransport);
    UseBackend(ScriptedLinkBackend);
}

inline void EndScriptedLink() {
    UseLinkTransport(nullptr);
    UseBackend(HeadlessBackend);
    ActiveScript = nullptr;
}
