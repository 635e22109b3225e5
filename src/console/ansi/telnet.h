// Telnet (RFC 854) on a link that the BBS has already negotiated: commands
// taken out of what arrives, 255 doubled in what is sent. No I/O here.
//
// Incoming: IAC IAC is the data byte 255; IAC WILL/WONT/DO/DONT and their
// option byte, IAC SB ... IAC SE of any length and every other IAC command
// are removed. Nothing is kept of them but what is said below, so memory
// stays bounded; the state is kept between reads, so a command split across
// reads is still removed.
// No negotiation is answered: the BBS agreed the options (echo, binary,
// suppress-go-ahead) with the client before the program started, and an
// answer from here could undo what it agreed. The one option the link asks
// for itself is the window size (NAWS, RFC 1073: TelnetAskWindowSize): the
// client's WILL or WONT for it is noted, and each size it reports
// (IAC SB 31 <width:2> <height:2> IAC SE, a 255 in it doubled) is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TelnetReceiver {
    uint8_t Phase = 0;  // data, after IAC, after a negotiation verb, in SB, in SB after IAC
    uint8_t Verb = 0;   // the negotiation verb whose option comes next
    // The subnegotiation being read: its option and its first bytes.
    uint8_t SubOption = 0;
    uint8_t SubLength = 0;
    uint8_t Sub[4] = {};
    // The window size: the client said WILL (1) or WONT (-1) to it (0: not
    // yet), the reports so far, and the last one (0: the client does not know).
    int8_t WindowSizeAnswer = 0;
    unsigned WindowSizes = 0;
    int WindowColumns = 0, WindowRows = 0;
};

// IAC DO NAWS: the client is asked to report its window size, now and
// whenever it changes.
constexpr const char* TelnetAskWindowSize = "\377\375\037";

// Appends the data bytes of `in` to `data`.
void TelnetReceive(TelnetReceiver& receiver, std::string_view in, std::string& data);
// Appends `out` to `wire` with every 255 doubled.
void TelnetEscape(std::string_view out, std::string& wire);
