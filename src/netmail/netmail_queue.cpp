#include "netmail/netmail_queue.h"

#include <vector>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "appfile/settings.h"
#include "netmail/ftn_address.h"
#include "netmail/inbound.h"
#include "netmail/message.h"
#include "netmail/netmail_files.h"
#include "netmail/outbound.h"
#include "netmail/program_id.h"

namespace {

// The node number a prospective node uses on the hub's net until the hub
// gives him his own.
constexpr uint16_t TemporaryNode = 9999;
constexpr const char* Subject = "Vorn Net node number request";
// The application file is a letter of a few kilobytes.
constexpr size_t MostApplicationBytes = 1u << 20;
constexpr size_t NameField = 35;

enum class Route { None, Outbound, Inbound };

Route route = Route::None;
std::string folderPath;
FtnAddress hub;

std::string callerName;
std::string doorWhere;
std::string doorFolder;

// What the saves of this run came to.
std::vector<std::string> sent;  // the .out (once) or each packet's name
int messages = 0;
std::string fromName;
std::string lastFailure;
bool outAdded = false;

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
    return true;
}

std::string SignedName() { return Answers.FirstName + " " + Answers.LastName; }

// The applicant sends from the hub's net at the node number he uses until
// he has his own; the door from the hub itself.
FtnAddress FromAddress() {
    FtnAddress from = hub;
    if (route == Route::Outbound) from.Node = TemporaryNode;
    return from;
}

NetmailLetter Letter(const std::string& fileBytes) {
    NetmailLetter letter;
    letter.To = hub;
    letter.ToName = HeaderName(HubSysop, NameField, "Sysop");
    letter.Subject = Subject;
    letter.Program = ProgramIdText();
    letter.From = FromAddress();
    if (route == Route::Outbound) {
        letter.FromName = HeaderName(SignedName(), NameField, "Applicant");
        letter.Body = NetmailBody(fileBytes);
    } else {
        letter.FromName = HeaderName(callerName.empty() ? SignedName() : callerName, NameField, "Applicant");
        std::string where = "Saved by the door on " + doorWhere + " as " + doorFolder + "/" + ApplicationFileName();
        letter.Body = NetmailBody(where + "\r\n" + fileBytes);
    }
    return letter;
}

}  // namespace

bool UseOutbound(const std::string& folder, std::string& why) { return Use(Route::Outbound, folder, why); }
bool UseInbound(const std::string& folder, std::string& why) { return Use(Route::Inbound, folder, why); }

void SetDoorCaller(const std::string& name, const std::string& where, const std::string& folder) {
    callerName = name;
    doorWhere = where;
    doorFolder = folder;
}

void SendSavedApplication() {
    if (route == Route::None) return;
    std::string bytes, failure;
    bool missing = false;
    const std::string file = ApplicationFileName();
    if (!ReadWholeFile(file, MostApplicationBytes, bytes, missing, failure)) {
        lastFailure = "cannot read back " + file + ": " + failure;
        return;
    }
    NetmailLetter letter = Letter(bytes);
    if (route == Route::Outbound) {
        OutboundQueued queued;
        if (!QueueInOutbound(folderPath, letter, queued, failure)) {
            lastFailure = failure;
            return;
        }
        if (sent.empty()) {
            sent.push_back(queued.OutFile);
            outAdded = queued.Added;
        }
    } else {
        std::string packet;
        if (!DropInInbound(folderPath, letter, packet, failure)) {
            lastFailure = failure;
            return;
        }
        sent.push_back(packet);
    }
    ++messages;
    fromName = letter.FromName;
    lastFailure.clear();
}

std::string OutboundEndLine() {
    if (route != Route::Outbound) return {};
    std::string to = std::string(HubSysop) + " at " + std::string(HubAddress);
    if (messages == 0) {
        return "vornapp: no netmail queued for " + to + ": " +
               (lastFailure.empty() ? std::string("no application was saved") : lastFailure);
    }
    std::string line = "vornapp: netmail queued: " +
                       (messages == 1 ? std::string("the application") : std::to_string(messages) + " applications") +
                       " from " + fromName + " at " + FtnAddressText(FromAddress()) + " to " + to + " in " + sent[0] +
                       (outAdded ? " (added to the mail already waiting)" : "") +
                       "; poll the hub with your mailer to send it";
    if (!lastFailure.empty()) line += "; the last save was not queued: " + lastFailure;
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
    return text;
}
