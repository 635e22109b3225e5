#include "console/ansi/telnet.h"

namespace {

constexpr uint8_t Iac = 255, Sb = 250, Se = 240, Will = 251, Wont = 252, Dont = 254;
constexpr uint8_t Naws = 31;

enum Phase : uint8_t { Data, AfterIac, AfterVerb, InSub, InSubAfterIac };

// The byte after IAC, outside a subnegotiation.
void Command(TelnetReceiver& r, uint8_t byte, std::string& data) {
    if (byte == Iac) {
        data += static_cast<char>(Iac);
        r.Phase = Data;
    } else if (byte >= Will && byte <= Dont) {
        r.Verb = byte;
        r.Phase = AfterVerb;
    } else if (byte == Sb) {
        r.Phase = InSub;
        r.SubLength = 0;
    } else {
        r.Phase = Data;  // NOP, GA, AYT, a stray SE...: a command of its own
    }
}

// The option after a verb.
void Negotiation(TelnetReceiver& r, uint8_t option) {
    if (option != Naws) return;
    if (r.Verb == Will) r.WindowSizeAnswer = 1;
    if (r.Verb == Wont) r.WindowSizeAnswer = -1;
}

// A byte of a subnegotiation: its option first, then its data.
void SubByte(TelnetReceiver& r, uint8_t byte) {
    if (r.SubLength == 0) r.SubOption = byte;
    else if (r.SubLength <= sizeof r.Sub) r.Sub[r.SubLength - 1] = byte;
    if (r.SubLength < 255) ++r.SubLength;
}

// A subnegotiation that ended: a window size of exactly four bytes is kept.
void SubEnd(TelnetReceiver& r) {
    if (r.SubOption != Naws || r.SubLength != 1 + sizeof r.Sub) return;
    r.WindowColumns = r.Sub[0] << 8 | r.Sub[1];
    r.WindowRows = r.Sub[2] << 8 | r.Sub[3];
    ++r.WindowSizes;
}

}  // namespace

void TelnetReceive(TelnetReceiver& r, std::string_view in, std::string& data) {
    for (char c : in) {
        auto byte = static_cast<uint8_t>(c);
        switch (r.Phase) {
            case Data:
                if (byte == Iac)
                    r.Phase = AfterIac;
                else
                    data += c;
                break;
            case AfterIac: Command(r, byte, data); break;
            case AfterVerb:
                Negotiation(r, byte);
                r.Phase = Data;
                break;
            case InSub:
                if (byte == Iac)
                    r.Phase = InSubAfterIac;
                else
                    SubByte(r, byte);
                break;
            case InSubAfterIac:
                if (byte == Se) {
                    SubEnd(r);
                    r.Phase = Data;
                } else if (byte == Iac) {
                    SubByte(r, byte);
                    r.Phase = InSub;  // a 255 inside the subnegotiation
                } else {
                    // IAC and a command inside a subnegotiation: the client
                    // left it unfinished. It ends here, and the command counts.
                    Command(r, byte, data);
                }
                break;
            default: r.Phase = Data; break;
        }
    }
}

void TelnetEscape(std::string_view out, std::string& wire) {
    for (char c : out) {
        wire += c;
        if (static_cast<uint8_t>(c) == Iac) wire += c;
    }
}
