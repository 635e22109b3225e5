#include "netmail/inbound.h"

#include "netmail/netmail_clock.h"
#include "netmail/netmail_files.h"
#include "netmail/netmail_temporaries.h"
#include "netmail/packet.h"

namespace {

// Names tried past the serial's own when packets of that name wait.
constexpr int MostNameTries = 64;

}  // namespace

bool DropInInbound(const std::string& inbound, NetmailLetter& letter, std::string& packetName, std::string& why) {
    StampLetter(letter);
    const long process = NetmailProcessId();
    for (int tries = 0; tries < MostNameTries; ++tries) {
        std::string packet = NetmailPacketHeader(letter);
        packet += PackedMessageBytes(NetmailMessage(letter));
        packet += PacketEndBytes();

        const std::string name = SerialText(letter.Serial) + ".pkt";
        const std::string fresh = PathIn(inbound, InboundTemporaryName(process, SerialText(letter.Serial)));
        bool taken = false;
        std::string failure;
        RemoveFile(fresh);
        if (!WriteNewFile(fresh, packet, NewPacketMode(inbound), taken, failure)) {
            why = "cannot write " + fresh + ": " + failure;
            return false;
        }
        if (RenameIfFree(fresh, PathIn(inbound, name), taken, failure)) {
            packetName = name;
            return true;
        }
        RemoveFile(fresh);
        if (!taken) {
            why = "cannot rename " + fresh + " to " + name + ": " + failure;
            return false;
        }
        // A packet of that name waits: the next serial, which also keeps
        // this message's MSGID apart from that one's.
        ++letter.Serial;
        NoteSerialUsed(letter.Serial);
    }
    why = "no free packet name in " + inbound;
    return false;
}
