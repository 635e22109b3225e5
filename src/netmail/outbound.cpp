#include "netmail/outbound.h"

#include <cstdio>

#include "netmail/netmail_clock.h"
#include "netmail/netmail_files.h"
#include "netmail/netmail_temporaries.h"
#include "netmail/packet.h"

namespace {

// A waiting .out beyond this is not read: nothing queued rather than a
// program that fills its memory.
constexpr size_t MostOutBytes = 64u << 20;

enum class Busy { Taken, Held, Failed, Stopped };

// The node's .bsy made, waiting up to `waitMs` while another program holds
// it; a .bsy this program made in a run that stopped is removed first.
Busy TakeBusy(const std::string& outbound, const std::string& stem, int waitMs, OutboundQueued& queued,
              std::string& why) {
    const std::string busy = PathIn(outbound, stem + ".bsy");
    const std::string mark = BusyMark(NetmailProcessId());
    bool taken = false;
    bool staleTried = false;
    std::string failure;
    int waited = 0;
    while (!WriteNewFile(busy, mark, taken, failure)) {
        if (!taken) {
            why = "cannot make " + busy + ": " + failure;
            return Busy::Failed;
        }
        if (!staleTried) {
            staleTried = true;
            if (RemoveStoppedBusy(outbound, stem)) continue;
        }
        if (waited >= waitMs) {
            queued.Busy = true;
            queued.BusyFile = busy;
            queued.BusyAgeSeconds = FileAgeSeconds(busy);
            why = BusyText(queued);
            return Busy::Held;
        }
        if (!PauseUnlessStopped(BusyPollMs)) {
            queued.Stopped = true;
            queued.Busy = true;
            queued.BusyFile = busy;
            queued.BusyAgeSeconds = FileAgeSeconds(busy);
            why = BusyText(queued);
            return Busy::Stopped;
        }
        waited += BusyPollMs;
    }
    return Busy::Taken;
}

// With the .bsy held: the messages added to the node's flow packet. The
// packet's own header starts a new one.
bool AddUnderBusy(const std::string& outbound, const std::string& stem, const std::string& flavour,
                  std::string_view packet, OutboundQueued& queued, std::string& why) {
    const std::string out = PathIn(outbound, stem + "." + flavour);
    const std::string fresh = PathIn(outbound, OutboundTemporaryName(stem, NetmailProcessId()));
    size_t packetEnd = 0;
    std::string failure;
    if (!FindPacketEnd(packet, packetEnd, failure)) {
        why = "the netmail is no whole packet: " + failure;
        return false;
    }
    std::string content;
    bool missing = false;
    if (ReadWholeFile(out, MostOutBytes, content, missing, failure)) {
        size_t end = 0;
        if (!FindPacketEnd(content, end, failure)) {
            why = "the waiting " + out + " is left as it is: " + failure;
            return false;
        }
        content.resize(end);
        queued.Added = true;
        content.append(packet.substr(PacketHeaderSize, packetEnd - PacketHeaderSize));
    } else if (missing) {
        queued.Added = false;
        content.assign(packet.substr(0, packetEnd));
    } else {
        why = "cannot read the waiting " + out + ": " + failure;
        return false;
    }
    content += PacketEndBytes();
    bool taken = false;
    RemoveFile(fresh);  // left by a run of the same process number that stopped here
    if (!WriteNewFile(fresh, content, NewPacketMode(outbound), taken, failure)) {
        why = "cannot write " + fresh + ": " + failure;
        return false;
    }
    // The mail already waiting keeps the mode and owner it had: the
    // sysop's tosser may have made it private to its own user.
    if (queued.Added && !KeepModeAndOwner(out, fresh, failure)) {
        RemoveFile(fresh);
        why = "cannot give " + fresh + " the mode of the waiting " + out + ": " + failure;
        return false;
    }
    if (!RenameOver(fresh, out, failure)) {
        RemoveFile(fresh);
        why = "cannot rename " + fresh + " to " + out + ": " + failure;
        return false;
    }
    queued.OutFile = out;
    return true;
}

void ReleaseBusy(const std::string& outbound, const std::string& stem, OutboundQueued& queued) {
    const std::string busy = PathIn(outbound, stem + ".bsy");
    std::string failure;
    if (!RemoveFileChecked(busy, failure)) queued.BusyLeft = busy + ": " + failure;
}

// Either bytes or a file to read under the .bsy.
bool Add(const std::string& outbound, const FtnAddress& node, const std::string& flavour, std::string_view bytes,
         const std::string* file, int waitMs, OutboundQueued& queued, bool& gone, std::string& why) {
    queued = OutboundQueued{};
    gone = false;
    const std::string stem = FlowFileStem(node);
    if (TakeBusy(outbound, stem, waitMs, queued, why) != Busy::Taken) return false;
    // From here the node's flow files are ours until the .bsy goes.
    bool ok = false;
    if (file == nullptr) {
        ok = AddUnderBusy(outbound, stem, flavour, bytes, queued, why);
    } else {
        std::string packet, failure;
        bool missing = false;
        if (ReadWholeFile(*file, MostOutBytes, packet, missing, failure)) {
            ok = AddUnderBusy(outbound, stem, flavour, packet, queued, why);
            if (ok && !RemoveFileChecked(*file, failure)) {
                // Queued all the same; a later run would queue it twice.
                why = "queued, but " + *file + " could not be removed: " + failure;
            }
        } else if (missing) {
            gone = true;
        } else {
            why = "cannot read " + *file + ": " + failure;
        }
    }
    ReleaseBusy(outbound, stem, queued);
    return ok;
}

}  // namespace

int OutboundBusyWaitMs = 5000;

std::string FlowFileStem(const FtnAddress& node) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%04x%04x", static_cast<unsigned>(node.Net), static_cast<unsigned>(node.Node));
    return stem;
}

std::string BusyText(const OutboundQueued& queued) {
    std::string age;
    long seconds = queued.BusyAgeSeconds;
    if (seconds < 0) age = "gone by now";
    else if (seconds < 120) age = "made " + std::to_string(seconds) + " s ago";
    else if (seconds < 7200) age = "made " + std::to_string(seconds / 60) + " min ago";
    else age = "made " + std::to_string(seconds / 3600) + " h ago";
    return queued.BusyFile + " is held by another program (" + age +
           ": a mailer or tosser at work, or one that stopped without removing it; vornapp never removes "
           "another program's .bsy)";
}

std::string NetmailFlowFileName(const FtnAddress& node, OutboundFlavour flavour) {
    return FlowFileStem(node) + (flavour == OutboundFlavour::Hold ? ".hut" : ".out");
}

bool QueueInOutbound(const std::string& outbound, NetmailLetter& letter, OutboundQueued& queued, std::string& why,
                     OutboundFlavour flavour) {
    StampLetter(letter);
    std::string packet = NetmailPacketHeader(letter);
    packet += PackedMessageBytes(NetmailMessage(letter));
    packet += PacketEndBytes();
    return AddPacketToOutbound(outbound, letter.To, flavour == OutboundFlavour::Hold ? "hut" : "out", packet,
                               OutboundBusyWaitMs, queued, why);
}

bool AddPacketToOutbound(const std::string& outbound, const FtnAddress& node, const std::string& flavour,
                         std::string_view packet, int waitMs, OutboundQueued& queued, std::string& why) {
    bool gone = false;
    return Add(outbound, node, flavour, packet, nullptr, waitMs, queued, gone, why);
}

bool AddPacketFileToOutbound(const std::string& outbound, const FtnAddress& node, const std::string& flavour,
                             const std::string& packetFile, int waitMs, OutboundQueued& queued, bool& gone,
                             std::string& why) {
    return Add(outbound, node, flavour, {}, &packetFile, waitMs, queued, gone, why);
}
