// Giving an application its node number, all or nothing: the applicant's
// line appended to the segment, a mailer node line with a fresh session
// password appended to the binkd node file, the application remembered in
// <segment>.answered (each file written beside and renamed over), and the
// reply: netmail held in the outbound for the address it came from, or,
// for a door's caller, <folder>/<FirstName>.ANS for the hub's sysop to
// send by his board's own mail. While it works <segment>.lock is held.
#pragma once

#include <string>

#include "hub/hub_applications.h"

struct HubFiles {
    std::string Segment;
    std::string BinkdNodes;
    std::string Outbound;  // the hub's mailer's outbound for its own zone
    std::string DoorDir;   // where a door's netmail's caller folder is
    std::string Domain = "vornnet";  // binkd's domain for the node line
};

struct AssignRequest {
    int Node = 0;
    std::string Flags;  // extra nodelist flags, may be empty
    bool PasswordInReply = false;
};

struct AssignResult {
    std::string Address;      // "77:3640/5"
    std::string SegmentLine;  // without its CR LF
    std::string NodeLine;     // without its line end
    std::string Password;
    std::string VoicePhone;   // "1-214-555-1000" from the letter, or empty
    std::string Reply;        // the .hut queued or the .ANS written
    bool DoorReply = false;
    std::string ReplyText;    // the reply's text, CR LF ended
};

enum class AssignOutcome {
    Done,
    Refused,  // the request will not do: nothing was touched
    Failed,   // a file could not be read or written: nothing was changed
};

// "77:3640/1" as a number and its checks: 1 to 32767, not 9999 (the
// applicants' temporary number), not the hub's own. Empty when it will do,
// else the reason.
std::string NodeNumberRefusal(int node);
// A number as typed: digits only, at most five.
bool ReadNodeNumber(const std::string& text, int& node);

AssignOutcome AssignNode(const HubApplication& application, const HubFiles& files, const AssignRequest& request,
                         AssignResult& result, std::string& why);

// Who can read a password put in a held reply.
std::string PasswordInReplyWarning();
