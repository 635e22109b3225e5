#include "netmail/netmail_queue.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "appfile/settings.h"
#include "netmail/ftn_address.h"
#include "netmail/inbound.h"
#include "netmail/message.h"
#include "netmail/netmail_clock.h"
#include "netmail/netmail_files.h"
#include "netmail/netmail_temporaries.h"
#include "netmail/outbound.h"
#include "netmail/program_id.h"

namespace {

constexpr const char* Subject = NodeRequestSubject;
// The application file is a letter of a few kilobytes.
constexpr size_t MostApplicationBytes = 1u << 20;
constexpr size_t NameField = 35;
// How long the end waits for a held .bsy before it says so.
constexpr int QuietWaitMs = 1000;

enum class Route { None, Outbound, Inbound };

Route route = Route::None;
std::string folderPath;
FtnAddress hub;
std::vector<std::string> flags;

std::string callerName;
std::string doorWhere;
std::string doorFolder;

// A netmail not queued yet: a whole packet, in its file beside the .APP
// (read again while the .bsy is held) or, when that could not be written,
// here alone.
struct Waiting {
    std::string File;
    std::string Bytes;
    bool Earlier = false;  // left by an earlier run
};
std::vector<Waiting> waiting;
OutboundQueued lastBusy;  // the last try's .bsy, when it was held
bool stillBusy = false;

// What the saves of this run came to.
std::vector<std::string> sent;  // the .out (once) or each packet's name
int messages = 0;
int earlierQueued = 0;
std::string fromName;
std::string lastFailure;
std::string busyLeft;
std::string flagFailure;
bool outAdded = false;

std::string SignedName() { return Answers.FirstName + " " + Answers.LastName; }

// The applicant sends from the hub's net at the node number he uses until
// he has his own; the door from the hub itself.
FtnAddress FromAddress() {
    FtnAddress from = hub;
    if (route == Route::Outbound) from.Node = TemporaryNode;
    return from;
}

NetmailLetter Letter(const std::string& fileBytes, const std::string& signedName) {
    NetmailLetter letter;
    letter.To = hub;
    letter.ToName = HeaderName(HubSysop, NameField, "Sysop");
    letter.Subject = Subject;
    letter.Program = ProgramIdText();
    letter.From = FromAddress();
    if (route == Route::Outbound) {
        letter.FromName = HeaderName(signedName, NameField, "Applicant");
        letter.Body = NetmailBody(fileBytes);
    } else {
        letter.FromName = HeaderName(callerName.empty() ? signedName : callerName, NameField, "Applicant");
        std::string where = "Saved by the door on " + doorWhere + " as " + doorFolder + "/" + ApplicationFileName();
        letter.Body = NetmailBody(where + "\r\n" + fileBytes);
    }
    return letter;
}

std::string PacketOf(NetmailLetter& letter) {
    StampLetter(letter);
    std::string packet = NetmailPacketHeader(letter);
    packet += PackedMessageBytes(NetmailMessage(letter));
    packet += PacketEndBytes();
    return packet;
}

void TouchFlags() {
    for (const std::string& flag : flags) {
        std::string why;
        if (!TouchFile(flag, why)) flagFailure = "cannot touch " + flag + ": " + why;
    }
}

void NoteQueued(const OutboundQueued& queued, const std::string& from, bool earlier) {
    if (sent.empty()) {
        sent.push_back(queued.OutFile);
        outAdded = queued.Added;
    }
    if (!queued.BusyLeft.empty()) busyLeft = queued.BusyLeft;
    if (earlier) {
        ++earlierQueued;
    } else {
        ++messages;
        fromName = from;
    }
    TouchFlags();
}

// One try for a waiting netmail, waiting `waitMs` at most for the .bsy.
// True when it is queued (or gone: another run queued it).
bool TryWaiting(const Waiting& item, int waitMs) {
    OutboundQueued queued;
    std::string why;
    bool gone = false;
    bool ok = item.File.empty()
                  ? AddPacketToOutbound(folderPath, hub, "out", item.Bytes, waitMs, queued, why)
                  : AddPacketFileToOutbound(folderPath, hub, "out", item.File, waitMs, queued, gone, why);
    if (gone) return true;
    if (ok) {
        NoteQueued(queued, fromName, item.Earlier);
        lastFailure = why;  // empty, or: queued, but its file stayed
        return true;
    }
    if (!queued.BusyLeft.empty()) busyLeft = queued.BusyLeft;
    stillBusy = queued.Busy;
    if (queued.Busy) lastBusy = queued;
    lastFailure = why;
    return false;
}

// Every waiting netmail tried once, in the order they were made.
void TryAllWaiting(int waitMs) {
    std::vector<Waiting> left;
    for (const Waiting& item : waiting) {
        // Once the .bsy is found held, the rest need not knock again.
        if (!left.empty() && stillBusy) {
            left.push_back(item);
            continue;
        }
        if (!TryWaiting(item, waitMs)) left.push_back(item);
    }
    waiting.swap(left);
    if (waiting.empty()) stillBusy = false;
}

bool IsHex8(std::string_view text) {
    if (text.size() != 8) return false;
    for (char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
    return true;
}

// "<name>.<8 hex>.pkt" after `stem` (the .APP's own name, or any name
// ending in .APP when `stem` is empty).
bool IsWaitingPacketName(const std::string& name, const std::string& stem) {
    constexpr size_t Tail = 1 + 8 + 4;  // .xxxxxxxx.pkt
    if (name.size() <= Tail || name.compare(name.size() - 4, 4, ".pkt") != 0) return false;
    if (name[name.size() - Tail] != '.' || !IsHex8(std::string_view(name).substr(name.size() - Tail + 1, 8)))
        return false;
    std::string base = name.substr(0, name.size() - Tail);
    if (!stem.empty()) return base == stem;
    return base.size() > 4 && base.compare(base.size() - 4, 4, ".APP") == 0;
}

// The waiting packets in `folder` (those of `stem` alone, when given), in
// the order of their names.
std::vector<std::string> WaitingPacketsIn(const std::string& folder, const std::string& stem) {
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(folder))
        if (IsWaitingPacketName(name, stem)) found.push_back(PathIn(folder, name));
    std::sort(found.begin(), found.end());
    return found;
}

void AddEarlier(const std::string& file) {
    for (const Waiting& item : waiting)
        if (item.File == file) return;
    waiting.push_back({file, {}, true});
}

// A netmail the outbound did not take: kept beside the .APP.
void KeepWaiting(const std::string& packet, uint32_t serial) {
    std::string folder = CurrentFolder();
    std::string file = PathIn(folder, ApplicationFileName() + "." + SerialText(serial) + ".pkt");
    bool taken = false;
    std::string why;
    if (!folder.empty() && WriteNewFile(file, packet, NewPacketMode(folder), taken, why)) {
        waiting.push_back({file, {}, false});
        return;
    }
    // Not on disk: kept for this run, and the end line says so.
    waiting.push_back({{}, packet, false});
    lastFailure += std::string(lastFailure.empty() ? "" : "; ") + "and it could not be kept in " + file + ": " + why;
}

bool Use(Route kind, const std::string& folder, std::string& why) {
    const char* option = kind == Route::Outbound ? "--outbound" : "--inbound";
    if (!ParseFtnAddress(HubAddress, hub)) {
        why = std::string("vornapp: ") + option + ": the hub's address " + std::string(HubAddress) +
              " is not a node address netmail can go to";
        return false;
    }
    std::string absolute, failure;
    if (!CheckNetmailFolder(folder, absolute, failure)) {
        why = std::string("vornapp: ") + option + " '" + folder + "' will not do: " + failure;
        return false;
    }
    route = kind;
    folderPath = absolute;
    RemoveStoppedTemporaries(folderPath);
    return true;
}

std::string ApplicationWord(int count) {
    return count == 1 ? std::string("the application") : std::to_string(count) + " applications";
}

// "the application waits in /home/alex/Alex.APP.6769abcd.pkt: ..."
std::string WaitingText() {
    std::string text;
    std::string file;
    for (const Waiting& item : waiting)
        if (!item.File.empty()) {
            file = item.File;
            break;
        }
    std::string count = waiting.size() == 1 ? std::string("the netmail") : std::to_string(waiting.size()) + " netmails";
    if (stillBusy) text = BusyText(lastBusy) + "; ";
    else if (!lastFailure.empty()) text = lastFailure + "; ";
    if (!file.empty()) {
        text += count + " waits in " + file + (waiting.size() > 1 ? " and beside it" : "") +
                ": the next run with --outbound queues it first, or vornapp --outbound " + folderPath +
                " --queue " + ApplicationFileName();
    } else {
        text += count + " is lost with this run: save again once the outbound takes it";
    }
    return text;
}

[[noreturn]] void EndOnStopSignal(int signal) {
    std::string line = OutboundEndLine();
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(nullptr);
    // As everywhere else: Ctrl-C ends with 255, another signal with 128 + its number.
    std::_Exit(signal == SIGINT ? 255 : 128 + signal);
}

// The bounded wait: a line on standard error, tries every BusyPollMs while
// the .bsy is held, then once more.
void WaitOutTheMailer() {
    if (waiting.empty() || route != Route::Outbound) return;
    TryAllWaiting(0);
    // A moment first without a word: another run's append holds the .bsy
    // for milliseconds only.
    for (int waited = 0; waited < QuietWaitMs && waited < NetmailEndWaitMs && !waiting.empty() && stillBusy;
         waited += BusyPollMs) {
        if (!PauseUnlessStopped(BusyPollMs)) {
            int signal = StopSignalTaken();
            if (signal != 0) EndOnStopSignal(signal);
        }
        TryAllWaiting(0);
    }
    if (waiting.empty() || !stillBusy) return;
    std::fprintf(stderr, "vornapp: netmail waits: %s; trying again for up to %d s (Ctrl-C leaves it for the next run)\n",
                 BusyText(lastBusy).c_str(), (NetmailEndWaitMs + 999) / 1000);
    std::fflush(stderr);
    for (int waited = 0; waited < NetmailEndWaitMs && !waiting.empty() && stillBusy; waited += BusyPollMs) {
        if (!PauseUnlessStopped(BusyPollMs)) {
            int signal = StopSignalTaken();
            if (signal != 0) EndOnStopSignal(signal);
        }
        TryAllWaiting(0);
    }
    if (!waiting.empty()) TryAllWaiting(0);  // once more
}

}  // namespace

int NetmailEndWaitMs = 60000;

bool UseOutbound(const std::string& folder, std::string& why) {
    if (!Use(Route::Outbound, folder, why)) return false;
    // What an earlier run in this folder could not queue goes first (at the
    // first RetryWaitingNetmail).
    for (const std::string& file : WaitingPacketsIn(CurrentFolder(), {})) AddEarlier(file);
    return true;
}

bool UseInbound(const std::string& folder, std::string& why) { return Use(Route::Inbound, folder, why); }

void AddNetmailFlag(const std::string& path) { flags.push_back(path); }

void SetDoorCaller(const std::string& name, const std::string& where, const std::string& folder) {
    callerName = name;
    doorWhere = where;
    doorFolder = folder;
}

std::string SendSavedApplication() {
    if (route == Route::None) return {};
    std::string bytes, failure;
    bool missing = false;
    const std::string file = ApplicationFileName();
    if (!ReadWholeFile(file, MostApplicationBytes, bytes, missing, failure)) {
        lastFailure = "cannot read back " + file + ": " + failure;
        return route == Route::Outbound ? "netmail not queued: the reason follows when the program ends" : "";
    }
    NetmailLetter letter = Letter(bytes, SignedName());
    if (route == Route::Inbound) {
        std::string packet;
        if (!DropInInbound(folderPath, letter, packet, failure)) {
            lastFailure = failure;
            return {};
        }
        sent.push_back(packet);
        ++messages;
        fromName = letter.FromName;
        lastFailure.clear();
        TouchFlags();
        return {};
    }
    // Earlier netmail first, then this one.
    if (!waiting.empty()) TryAllWaiting(0);
    std::string packet = PacketOf(letter);
    fromName = letter.FromName;
    if (waiting.empty()) {
        OutboundQueued queued;
        if (AddPacketToOutbound(folderPath, hub, "out", packet, 0, queued, failure)) {
            NoteQueued(queued, letter.FromName, false);
            lastFailure.clear();
            return {};
        }
        if (!queued.BusyLeft.empty()) busyLeft = queued.BusyLeft;
        stillBusy = queued.Busy;
        if (queued.Busy) lastBusy = queued;
        lastFailure = failure;
    }
    KeepWaiting(packet, letter.Serial);
    if (stillBusy) return "netmail waits: the mailer is busy";
    return "netmail not queued yet: the reason follows when the program ends";
}

void RetryWaitingNetmail() {
    if (route == Route::Outbound && !waiting.empty()) TryAllWaiting(0);
}

void FinishWaitingNetmail() { WaitOutTheMailer(); }

int QueueApplicationFile(const std::string& file) {
    CatchStopSignals();
    std::string bytes, failure;
    bool missing = false;
    // Any refusal is the one line of the end (SayWhatWasQueued).
    if (!ReadWholeFile(file, MostApplicationBytes, bytes, missing, failure)) {
        lastFailure = "--queue: cannot read " + file + ": " + failure;
        return 1;
    }
    // The name the letter gives, on its "Name:" line: a file without one,
    // or with bytes no saved application has, is not sent anywhere.
    std::string name;
    size_t at = bytes.find("\nName:");
    if (at != std::string::npos) {
        size_t end = bytes.find_first_of("\r\n", at + 6);
        name = bytes.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
    }
    const char* notOne = bytes.find('\0') != std::string::npos          ? "it holds NUL bytes"
                         : HeaderName(name, NameField, {}).empty() ? "it has no Name: line with a name"
                                                                   : nullptr;
    if (notOne != nullptr) {
        lastFailure = "--queue: " + file + " is not an application vornapp saved (" + notOne + ")";
        return 1;
    }
    NetmailLetter letter = Letter(bytes, name);
    fromName = letter.FromName;
    // Its own netmail that a run could not queue, if any, is what goes.
    size_t slash = file.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? CurrentFolder() : file.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::vector<std::string> own = WaitingPacketsIn(folder, base);
    for (Waiting& item : waiting)
        for (const std::string& path : own)
            if (item.File == path) item.Earlier = false;
    for (const std::string& path : own) {
        bool known = false;
        for (const Waiting& item : waiting) known = known || item.File == path;
        if (!known) waiting.push_back({path, {}, false});
    }
    if (own.empty()) waiting.push_back({{}, PacketOf(letter), false});
    WaitOutTheMailer();
    return messages > 0 && waiting.empty() ? 0 : 1;
}

std::string OutboundEndLine() {
    if (route != Route::Outbound) return {};
    std::string to = std::string(HubSysop) + " at " + std::string(HubAddress);
    std::string line;
    if (messages == 0 && earlierQueued == 0) {
        line = "vornapp: no netmail queued for " + to + ": ";
        if (!waiting.empty()) line += WaitingText();
        else line += lastFailure.empty() ? std::string("no application was saved") : lastFailure;
    } else {
        line = "vornapp: netmail queued: ";
        if (messages > 0) {
            line += ApplicationWord(messages) + " from " + fromName + " at " + FtnAddressText(FromAddress());
            if (earlierQueued > 0) line += " and " + std::to_string(earlierQueued) + " left by an earlier run";
        } else {
            line += ApplicationWord(earlierQueued) + " left by an earlier run from " + FtnAddressText(FromAddress());
        }
        line += " to " + to + " in " + sent[0] + (outAdded ? " (added to the mail already waiting)" : "") +
                "; poll the hub with your mailer to send it";
        if (!waiting.empty()) line += "; not queued yet: " + WaitingText();
        else if (!lastFailure.empty()) line += "; the last save was not queued: " + lastFailure;
    }
    if (!busyLeft.empty()) line += "; vornapp could not remove its " + busyLeft + " (remove it, or the mailer keeps away)";
    if (!flagFailure.empty()) line += "; " + flagFailure;
    return line;
}

std::string InboundLogText() {
    if (route != Route::Inbound) return {};
    std::string text;
    if (!sent.empty()) {
        text = "netmail to " + std::string(HubSysop) + " in " + folderPath + ":";
        for (const std::string& packet : sent) text += " " + packet;
    }
    if (!lastFailure.empty()) text += std::string(text.empty() ? "" : "; ") + "netmail not dropped: " + lastFailure;
    if (text.empty()) text = "no netmail: no application was saved";
    if (!flagFailure.empty()) text += "; " + flagFailure;
    return text;
}

std::string InboundTroubleLine() {
    if (route != Route::Inbound || (lastFailure.empty() && flagFailure.empty())) return {};
    std::string line = "vornapp: ";
    if (!lastFailure.empty()) {
        line += "the caller's application was not dropped as netmail in " + folderPath + ": " + lastFailure;
        if (!flagFailure.empty()) line += "; ";
    }
    return line + flagFailure;
}
