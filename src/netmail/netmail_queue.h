// The application sent on as netmail after each save, when the command
// line asks for it: queued in the applicant's outbound for his mailer to
// send to the hub, or, in door mode on the hub, dropped in the tosser's
// inbound. What happened is kept for the run's last word.
#pragma once

#include <string>

// Start-up: the folder checked (one line in `why` when it will not do) and
// taken as an absolute path. False also when the hub's address is not one
// a netmail can go to.
bool UseOutbound(const std::string& folder, std::string& why);
bool UseInbound(const std::string& folder, std::string& why);

// Door mode: who the caller is (the drop file's name; empty: the name the
// application signs) and where the door keeps his files ("node 1, record
// 42" and the caller's folder), for the first line of the netmail.
void SetDoorCaller(const std::string& callerName, const std::string& where, const std::string& folder);

// After a save: the application file just written, sent on. Nothing is
// shown; a failure is kept for the end.
void SendSavedApplication();

// The line for standard error at the program's end in terminal mode: what
// was queued for whom and to poll the hub, or why nothing was. Empty when
// no outbound was given.
std::string OutboundEndLine();
// For the door's log: the packets dropped, or why none was. Empty when no
// inbound was given.
std::string InboundLogText();
