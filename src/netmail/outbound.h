// The BinkleyTerm-style outbound: a node's netmail waits in <net><node>.out
// (four hex digits each), a packet the mailer sends at the next session
// with that node (or in .hut, held for the node to collect). The node's <name>.bsy is made exclusively while its flow
// files are touched; a waiting .out is added to, and every new content of
// the .out is written whole to a new file and renamed over it.
#pragma once

#include <string>

#include "netmail/ftn_address.h"
#include "netmail/message.h"

// "0e380001" for 77:3640/1.
std::string FlowFileStem(const FtnAddress& node);

// How the mailer treats a node's netmail: sent at the next session with it
// (.out), or held until that node calls (.hut), never called out for.
enum class OutboundFlavour { Normal, Hold };
// "0e380001.out", "0e38270f.hut".
std::string NetmailFlowFileName(const FtnAddress& node, OutboundFlavour flavour);

// How long a .bsy held by someone else is waited for (a few seconds; the
// tests shorten it), and how often it is looked at again.
extern int OutboundBusyWaitMs;
constexpr int BusyPollMs = 100;

struct OutboundQueued {
    std::string OutFile;  // the .out's path
    bool Added = false;   // to a .out that was already waiting
};

// Stamps the letter (serial, date) and queues it in `outbound` (the folder
// for the letter's destination zone) for the letter's destination node.
// False with why when it could not be; then the outbound is as it was.
bool QueueInOutbound(const std::string& outbound, NetmailLetter& letter, OutboundQueued& queued, std::string& why,
                     OutboundFlavour flavour = OutboundFlavour::Normal);
