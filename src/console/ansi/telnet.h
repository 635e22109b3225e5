// Telnet (RFC 854) on a link that the BBS has already negotiated: commands
// taken out of what arrives, 255 doubled in what is sent. No I/O here.
//
// Incoming: IAC IAC is the data byte 255; IAC WILL/WONT/DO/DONT and their
// option byte, IAC SB ... IAC SE of any length and every other IAC command
// are removed. Nothing is kept of them, so memory stays bounded; the state
// is kept between reads, so a command split across reads is still removed.
// No negotiation is answered: the BBS agreed the options (echo, binary,
// suppress-go-ahead) with the client before the program started, and an
// answer from here could undo what it agreed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TelnetReceiver {
    uint8_t Phase = 0;  // data, after IAC, after a negotiation verb, in SB, in SB after IAC
};

// Appends the data bytes of `in` to `data`.
void TelnetReceive(TelnetReceiver& receiver, std::string_view in, std::string& data);
// Appends `out` to `wire` with every 255 doubled.
void TelnetEscape(std::string_view out, std::string& wire);
