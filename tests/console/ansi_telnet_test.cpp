// The telnet filter: commands out of what arrives, in every split; 255
// doubled in what is sent.
#include <gtest/gtest.h>

#include <string>

#include "console/ansi/telnet.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, SB = 250, SE = 240, NOP = 241, AYT = 246;

struct TelnetCase {
    const char* Name;
    std::string In;
    std::string Data;
};

}  // namespace

TEST(Telnet, CommandsAreTakenOutInEverySplit) {
    const TelnetCase cases[] = {
        {"plain data", "Hello\r\n", "Hello\r\n"},
        {"IAC IAC is 255", Bytes({'a', IAC, IAC, 'b'}), Bytes({'a', 255, 'b'})},
        {"negotiations", Bytes({'a', IAC, WILL, 1, IAC, WONT, 3, IAC, DO, 24, IAC, DONT, 31, 'b'}), "ab"},
        {"an option byte of 255", Bytes({IAC, DO, 255, 'x'}), "x"},
        {"subnegotiation", Bytes({'a', IAC, SB, 24, 0, 'x', 't', 'e', 'r', 'm', IAC, SE, 'b'}), "ab"},
        {"255 inside a subnegotiation", Bytes({IAC, SB, 31, IAC, IAC, 'q', IAC, SE, 'z'}), "z"},
        {"a long subnegotiation", Bytes({IAC, SB, 24}) + std::string(100000, 'x') + Bytes({IAC, SE, 'k'}), "k"},
        {"an unfinished subnegotiation ended by a command", Bytes({IAC, SB, 24, 'x', IAC, WILL, 1, 'k'}), "k"},
        {"other commands", Bytes({'a', IAC, NOP, IAC, AYT, IAC, SE, 'b'}), "ab"},
        {"CR NUL stays for the key decoder", Bytes({'\r', 0}), Bytes({'\r', 0})},
    };
    for (const TelnetCase& c : cases) {
        // Whole, and split at every point into two reads.
        for (size_t split = 0; split <= c.In.size(); split += (c.In.size() > 64 ? 9973 : 1)) {
            TelnetReceiver receiver;
            std::string data;
            TelnetReceive(receiver, std::string_view(c.In).substr(0, split), data);
            TelnetReceive(receiver, std::string_view(c.In).substr(split), data);
            EXPECT_EQ(data, c.Data) << c.Name << " split at " << split;
        }
        // One byte at a time.
        TelnetReceiver receiver;
        std::string data;
        for (char b : c.In) TelnetReceive(receiver, std::string_view(&b, 1), data);
        EXPECT_EQ(data, c.Data) << c.Name << " byte by byte";
    }
}

TEST(Telnet, EveryIacSentIsDoubled) {
    std::string wire;
    TelnetEscape(Bytes({'a', 255, 255, 'b', 0, 0xFE}), wire);
    EXPECT_EQ(wire, Bytes({'a', 255, 255, 255, 255, 'b', 0, 0xFE}));
    // What is sent comes back as it was through a receiver.
    TelnetReceiver receiver;
    std::string data;
    TelnetReceive(receiver, wire, data);
    EXPECT_EQ(data, Bytes({'a', 255, 255, 'b', 0, 0xFE}));
}
