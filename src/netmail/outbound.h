// The BinkleyTerm-style outbound: a node's netmail waits in <net><node>.out
// (four hex digits each), a packet the mailer sends at the next session
// with that node. The node's <name>.bsy is made exclusively while its flow
// files are touched; a waiting .out is added to, and every new content of
// the .out is written whole to a new file and renamed over it.
#pragma once

#include <string>

#include "netmail/ftn_address.h"
#include "netmail/message.h"

// "0e380001" for 77:3640/1.
std::string FlowFileStem(const FtnAddress& node);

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
bool QueueInOutbound(const std::string& outbound, NetmailLetter& letter, OutboundQueued& queued, std::string& why);
