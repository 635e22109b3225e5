// The files this program makes for a moment in an outbound or an inbound,
// and what a later run does with those a stopped run left: it removes them,
// only names of its own making, only once their process is gone from this
// machine and they are some seconds old (a writer in another process
// namespace is never that slow). A foreign .bsy is never touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "0e380001.vornapp-4242.tmp": the .out's new content while it is written.
std::string OutboundTemporaryName(const std::string& stem, long process);
// "vornapp-4242-6769abcd.tmp": a door's packet while it is written.
std::string InboundTemporaryName(long process, const std::string& serial);
// "0e380001.bsy.vornapp-4242.tmp": a stopped run's .bsy, taken aside.
std::string AsideBusyName(const std::string& stem, long process);
// What this program writes in a .bsy it makes.
std::string BusyMark(long process);

// The process number of a name above (or of the folder check's file); 0
// when the name is none of this program's.
long TemporaryProcess(std::string_view name);
// The process that made the .bsy, from its bytes; 0 when not this program.
long BusyMarkProcess(std::string_view bytes);

// How old a stopped run's file must be before it is removed.
constexpr long StoppedAfterSeconds = 10;

// Removes the temporaries of stopped runs from the folder, and the .bsy
// files a stopped run made (RemoveStoppedBusy); their names.
std::vector<std::string> RemoveStoppedTemporaries(const std::string& folder);
// The .bsy at `busy`, when this program made it and its process is gone:
// taken aside under a name of this process and removed (given back if
// another program's had taken its place meanwhile). True when it went.
bool RemoveStoppedBusy(const std::string& folder, const std::string& stem);
