// The terminal's answers to the link's questions, taken out of what it
// sends. Telling a CTerm (SyncTERM) from other ANSI-BBS terminals: the link
// sends CtermQuery; a CTerm answers ESC [ = 67;84;101;114;109;<version> c,
// the version's dots sent as ';' ("1;316"). Other terminals answer with
// another device-attributes reply (ESC [ ? ... c) or not at all. Where the
// cursor is (CSI 6n): ESC [ row ; column R. A CTerm's settings (DECRQSS,
// DCS $ q <setting> ST): ESC P 1 $ r <value><setting> ESC \, or
// ESC P 0 $ r ESC \ for a setting it does not report. No I/O here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ansi/ansi_keys.h"

// Device attributes request (DA).
constexpr const char* CtermQuery = "\033[c";

struct CtermReplyScanner {
    char Held[40] = {};  // bytes that may be the start of a reply
    uint8_t Length = 0;
    int64_t HeldSinceUs = 0;
    bool Found = false;        // a CTerm reply was seen
    std::string Version;       // its version, with dots ("1.316")
    bool OtherReply = false;   // a device-attributes reply that is not CTerm's
    // Cursor position reports: how many, and the last few's values
    // (report n at n % PositionsKept), so that several in one read are
    // each seen.
    static constexpr unsigned PositionsKept = 8;
    unsigned Positions = 0;
    int PositionRows[PositionsKept] = {}, PositionColumns[PositionsKept] = {};
    // Settings reports (answered or refused), and the values of those the
    // link asks for (-1: not reported).
    unsigned Settings = 0;
    int StatusDisplayType = -1;  // DECSSDT: 0 none, 1 the terminal's own, 2 the host's
    int SpeedIndex = -1;         // DECSCS: 0 unlimited, 1-11 for 300-115200 bit/s
    int64_t EscapeWaitUs = AnsiEscapeWaitUs;  // how long a lone ESC may be a key
};

// DECRQSS for the status display type and for the emulated speed.
constexpr const char* StatusTypeQuery = "\033P$q$~\033\\";
constexpr const char* SpeedQuery = "\033P$q*r\033\\";
// The bit rate of a DECSCS speed index (0: none emulated, or not known).
long SpeedIndexBitsPerSecond(int index);

// How long a reply already begun may take to finish.
constexpr int64_t CtermReplyWaitUs = 1000000;

// Feeds what arrived at nowUs. The reply (whole, even when it comes in
// pieces) is taken out; every other byte is appended to `passOn` in order,
// for the key decoder. Bytes that may begin a reply are held back until it
// is clear whether they do.
void CtermScanFeed(CtermReplyScanner& scanner, std::string_view in, int64_t nowUs, std::string& passOn);
// When held bytes will be given up as not a reply; -1 when none are held.
int64_t CtermScanDeadlineUs(const CtermReplyScanner& scanner);
// Gives up held bytes: at their deadline, or when the link stops scanning.
void CtermScanFlush(CtermReplyScanner& scanner, std::string& passOn);

// The same, with what is not the reply going straight to the key decoder,
// each byte as of when it arrived (held bytes as of the first of them), so
// that an Escape held here past its time still reaches the decoder as a
// lone Escape, not as an Alt key with what came after it.
void CtermScanFeed(CtermReplyScanner& scanner, std::string_view in, int64_t nowUs, AnsiKeyDecoder& keys,
                   AnsiKeyEvents& events);
void CtermScanFlush(CtermReplyScanner& scanner, AnsiKeyDecoder& keys, AnsiKeyEvents& events);
