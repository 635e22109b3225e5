// The BinkleyTerm-style outbound: a node's netmail waits in <net><node>.out
// (four hex digits each), a packet the mailer sends at the next session
// with that node (or in .hut, held for the node to collect). The node's <name>.bsy is made exclusively while its flow
// files are touched; a waiting .out is added to, and every new content of
// the .out is written whole to a new file and renamed over it, with the
// mode and owner the waiting one had.
#pragma once

#include <string>
#include <string_view>

#include "netmail/ftn_address.h"
#include "netmail/message.h"

// "0e380001" for 77:3640/1.
std::string FlowFileStem(const FtnAddress& node);

// How the mailer treats a node's netmail: sent at the next session with it
// (.out), or held until that node calls (.hut), never called out for.
enum class OutboundFlavour { Normal, Hold };
// "0e380001.out", "0e38270f.hut".
std::string NetmailFlowFileName(const FtnAddress& node, OutboundFlavour flavour);

// How long QueueInOutbound waits for a .bsy held by someone else (the tests
// shorten it), and how often it is looked at again. A signal that ends the
// program ends the wait at once.
extern int OutboundBusyWaitMs;
constexpr int BusyPollMs = 100;

struct OutboundQueued {
    std::string OutFile;  // the .out's path
    bool Added = false;   // to a .out that was already waiting
    // Not queued because another program holds the node's .bsy: its path
    // and how long since it was made.
    bool Busy = false;
    std::string BusyFile;
    long BusyAgeSeconds = -1;
    // The wait for the .bsy ended by a signal.
    bool Stopped = false;
    // Queued, but the .bsy this program made could not be removed: its path
    // and the system's reason (the mailer keeps away until it goes).
    std::string BusyLeft;
};

// "/var/spool/ftn/outbound/0e380001.bsy is held by another program (made
// 15 s ago: ...)": what a busy result says.
std::string BusyText(const OutboundQueued& queued);

// Stamps the letter (serial, date) and queues it in `outbound` (the folder
// for the letter's destination zone) for the letter's destination node.
// False with why when it could not be; then the outbound is as it was.
bool QueueInOutbound(const std::string& outbound, NetmailLetter& letter, OutboundQueued& queued, std::string& why,
                     OutboundFlavour flavour = OutboundFlavour::Normal);

// The messages of a whole packet (the .out gets its header when it is new)
// added to the node's flow packet `<stem>.<flavour>` ("out", "hut", "cut"),
// waiting up to `waitMs` for the node's .bsy.
bool AddPacketToOutbound(const std::string& outbound, const FtnAddress& node, const std::string& flavour,
                         std::string_view packet, int waitMs, OutboundQueued& queued, std::string& why);

// The same for the packet in the file `packetFile`, which is read while the
// .bsy is held and removed before it goes, so that two programs never both
// queue it. `gone` when the file was not there any more (someone queued it).
bool AddPacketFileToOutbound(const std::string& outbound, const FtnAddress& node, const std::string& flavour,
                             const std::string& packetFile, int waitMs, OutboundQueued& queued, bool& gone,
                             std::string& why);
