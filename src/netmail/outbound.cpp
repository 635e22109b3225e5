#include "netmail/outbound.h"

#include <cstdio>

#include "netmail/netmail_clock.h"
#include "netmail/netmail_files.h"
#include "netmail/packet.h"

namespace {

// A waiting .out beyond this is not read: nothing queued rather than a
// program that fills its memory.
constexpr size_t MostOutBytes = 64u << 20;

}  // namespace

int OutboundBusyWaitMs = 5000;

std::string FlowFileStem(const FtnAddress& node) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%04x%04x", static_cast<unsigned>(node.Net), static_cast<unsigned>(node.Node));
    return stem;
}

std::string NetmailFlowFileName(const FtnAddress& node, OutboundFlavour flavour) {
    return FlowFileStem(node) + (flavour == OutboundFlavour::Hold ? ".hut" : ".out");
}

bool QueueInOutbound(const std::string& outbound, NetmailLetter& letter, OutboundQueued& queued, std::string& why,
                     OutboundFlavour flavour) {
    const std::string stem = FlowFileStem(letter.To);
    const std::string busy = PathIn(outbound, stem + ".bsy");
    const std::string out = PathIn(outbound, NetmailFlowFileName(letter.To, flavour));
    const std::string pid = std::to_string(NetmailProcessId());
    const std::string fresh = PathIn(outbound, stem + ".vornapp-" + pid + ".tmp");

    bool taken = false;
    std::string failure;
    int waited = 0;
    while (!WriteNewFile(busy, "vornapp " + pid + "\n", taken, failure)) {
        if (!taken) {
            why = "cannot make " + busy + ": " + failure;
            return false;
        }
        if (waited >= OutboundBusyWaitMs) {
            why = busy + " is held by another program (a mailer or tosser at work, or one that stopped "
                         "without removing it): try again, or remove it if no mailer is running";
            return false;
        }
        PauseMilliseconds(BusyPollMs);
        waited += BusyPollMs;
    }

    // From here the node's flow files are ours until the .bsy goes.
    std::string packet;
    bool missing = false;
    bool ok = true;
    if (ReadWholeFile(out, MostOutBytes, packet, missing, failure)) {
        size_t end = 0;
        if (!FindPacketEnd(packet, end, failure)) {
            why = "the waiting " + out + " is left as it is: " + failure;
            ok = false;
        } else {
            packet.resize(end);
            queued.Added = true;
        }
    } else if (missing) {
        packet.clear();
        queued.Added = false;
    } else {
        why = "cannot read the waiting " + out + ": " + failure;
        ok = false;
    }
    if (ok) {
        StampLetter(letter);
        if (!queued.Added) packet = NetmailPacketHeader(letter);
        packet += PackedMessageBytes(NetmailMessage(letter));
        packet += PacketEndBytes();
        RemoveFile(fresh);  // left by a run that stopped here
        if (!WriteNewFile(fresh, packet, taken, failure)) {
            why = "cannot write " + fresh + ": " + failure;
            ok = false;
        } else if (!RenameOver(fresh, out, failure)) {
            RemoveFile(fresh);
            why = "cannot rename " + fresh + " to " + out + ": " + failure;
            ok = false;
        }
    }
    RemoveFile(busy);
    if (ok) queued.OutFile = out;
    return ok;
}
