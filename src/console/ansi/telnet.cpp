#include "console/ansi/telnet.h"

namespace {

constexpr uint8_t Iac = 255, Sb = 250, Se = 240, Will = 251, Dont = 254;

enum Phase : uint8_t { Data, AfterIac, AfterVerb, InSub, InSubAfterIac };

// The byte after IAC, outside a subnegotiation.
void Command(TelnetReceiver& r, uint8_t byte, std::string& data) {
    if (byte == Iac) {
        data += static_cast<char>(Iac);
        r.Phase = Data;
    } else if (byte >= Will && byte <= Dont) {
        r.Phase = AfterVerb;
    } else if (byte == Sb) {
        r.Phase = InSub;
    } else {
        r.Phase = Data;  // NOP, GA, AYT, a stray SE...: a command of its own
    }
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
            case AfterVerb: r.Phase = Data; break;  // the option
            case InSub:
                if (byte == Iac) r.Phase = InSubAfterIac;
                break;
            case InSubAfterIac:
                if (byte == Se) {
                    r.Phase = Data;
                } else if (byte == Iac) {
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
