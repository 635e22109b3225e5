// The application sent on as netmail after each save, when the command
// line asks for it: queued in the applicant's outbound for his mailer to
// send to the hub, or, in door mode on the hub, dropped in the tosser's
// inbound. What happened is kept for the run's last word.
//
// A netmail the outbound does not take at once (another program holds the
// hub's .bsy, or anything else) is kept beside the .APP as a whole packet,
// <FirstName>.APP.<serial>.pkt, and tried again at each later prompt, at
// the program's end (for a bounded while while the .bsy stays held, then
// once more), and by the next run with --outbound before anything else.
#pragma once

#include <string>

// Start-up: the folder checked (one line in `why` when it will not do) and
// taken as an absolute path. False also when the hub's address is not one
// a netmail can go to. Temporaries of stopped runs are removed from it;
// with an outbound, the netmail an earlier run left in the current folder
// waits with this run's own, first in line.
bool UseOutbound(const std::string& folder, std::string& why);
bool UseInbound(const std::string& folder, std::string& why);

// A file touched after each netmail queued or dropped (a mailer's or
// tosser's semaphore); any number of them.
void AddNetmailFlag(const std::string& path);

// How long the program's end waits for a held .bsy (a minute; a test hook
// shortens it).
extern int NetmailEndWaitMs;

// Door mode: who the caller is (the drop file's name; empty: the name the
// application signs) and where the door keeps his files ("node 1, record
// 42" and the caller's folder), for the first line of the netmail.
void SetDoorCaller(const std::string& callerName, const std::string& where, const std::string& folder);

// After a save: the application file just written, sent on. Returns the
// line for the save screen ("netmail waits: the mailer is busy"), empty
// when there is nothing to say there; the rest is kept for the end.
std::string SendSavedApplication();

// One more try for the netmail that waits, without waiting (each prompt).
void RetryWaitingNetmail();
// At the program's end, on standard error: while the hub's .bsy is held,
// one line and tries for up to NetmailEndWaitMs, then once more. A signal
// that ends the program ends the wait and the program at once (after the
// end line), with the status the signal gives everywhere else.
void FinishWaitingNetmail();

// --queue FILE: the saved application in FILE queued again (its waiting
// packets beside it, if a run left any; else a new netmail from the file),
// waiting as at the end. The exit status: 0 when queued.
int QueueApplicationFile(const std::string& file);

// The line for standard error at the program's end in terminal mode: what
// was queued for whom and to poll the hub, or why nothing was. Empty when
// no outbound was given.
std::string OutboundEndLine();
// For the door's log: the packets dropped, or why none was. Empty when no
// inbound was given.
std::string InboundLogText();
// For standard error at the door's end: the last save's packet that could
// not be dropped, or a flag that could not be touched. Empty when all went
// well (or no inbound was given).
std::string InboundTroubleLine();
