/*
 * Gives an applicant a node number: adds a line to the nodelist segment, the binkd node file and
 * the answered file, then leaves a reply in the caller's door folder or the hub's outbound.
 * AssignNode refuses what it can before touching anything, then takes a lock file and does the
 * rest under it. The three files are first read, then written anew beside the old ones, then
 * renamed in, and the reply comes last. If a step fails, PutBack uses the bytes kept in each
 * Rewritten to undo the renames.
 */
#include "hub/hub_assign.h"

#include <ctime>

#include "appfile/settings.h"
#include "hub/answered_file.h"
#include "hub/segment_line.h"
#include "hub/session_password.h"
#include "netmail/message.h"
#include "netmail/netmail_files.h"
#include "netmail/outbound.h"
#include "netmail/program_id.h"

namespace {

// The most that is read of each file to be rewritten, 16 MiB; a longer one stops the assignment,
// since its whole content has to be kept for PutBack.
constexpr size_t MostFileBytes = 16u << 20;
constexpr size_t NameField = 35;

FtnAddress Hub() {
    FtnAddress hub;
    ParseFtnAddress(HubAddress, hub);
    return hub;
}

std::string Today() {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
    return text;
}

// A file the assignment rewrites: its bytes before, and where its new
// content waits until it is renamed in.
struct Rewritten {
    std::string Path;
    std::string Before;
    // False when there was no file before: undoing then means removing the new one, not writing an
    // empty one.
    bool Existed = false;
    // The temporary file's path, empty when there is none to remove: before WriteBeside, after it
    // fails, and once the file is renamed in.
    std::string Fresh;
    bool Renamed = false;
};

// A missing file is taken as an empty one, so the first assignment can create it. Any other
// failure stops the work, as going on would replace content that was not read.
bool ReadOld(Rewritten& file, std::string& why) {
    bool missing = false;
    std::string failure;
    if (ReadWholeFile(file.Path, MostFileBytes, file.Before, missing, failure)) {
        file.Existed = true;
        return true;
    }
    if (missing) {
        file.Before.clear();
        file.Existed = false;
        return true;
    }
    why = "cannot read " + file.Path + ": " + failure;
    return false;
}

bool WriteBeside(Rewritten& file, const std::string& bytes, std::string& why) {
    // In the same folder as the target, so the rename does not have to cross file systems. The
    // process number keeps two running programs from using one name.
    file.Fresh = file.Path + ".vornapp-" + std::to_string(NetmailProcessId()) + ".tmp";
    // A leftover under this name would make WriteNewFile fail, as it only makes files that are not
    // there yet.
    RemoveFile(file.Fresh);
    bool taken = false;
    std::string failure;
    if (WriteNewFile(file.Fresh, bytes, taken, failure)) return true;
    why = "cannot write " + file.Fresh + ": " + failure;
    file.Fresh.clear();
    return false;
}

// Each file's content as it was, after a later step failed.
void PutBack(Rewritten* files, int count) {
    for (int i = 0; i < count; ++i) {
        Rewritten& file = files[i];
        // A file not renamed yet still has its old content in place, so only the temporary copy
        // goes.
        if (!file.Fresh.empty()) RemoveFile(file.Fresh);
        if (!file.Renamed) continue;
        if (!file.Existed) {
            RemoveFile(file.Path);
            continue;
        }
        bool taken = false;
        std::string failure;
        // The old bytes too are written beside and renamed in, so the target is not written over
        // piece by piece.
        const std::string back = file.Path + ".vornapp-back.tmp";
        RemoveFile(back);
        if (WriteNewFile(back, file.Before, taken, failure)) RenameOver(back, file.Path, failure);
    }
}

// The password is in the text only when passwordInReply is set. Otherwise the binkd line has a
// placeholder and the text says the password comes by telephone, with the number if the letter
// gave one. `result` must already hold Address, SegmentLine, Password and VoicePhone.
std::string ReplyText(const HubApplication& application, const AssignResult& result, const HubFiles& files,
                      bool passwordInReply) {
    const AnswersRecord& a = application.Letter.Answers;
    std::string first = application.Letter.Recognised ? a.FirstName : ApplicantName(application);
    std::string text = "Hello " + first + ",\r\n\r\n";
    text += "Welcome to Vorn Net: your system is node " + result.Address + ".\r\n\r\n";
    text += "Your line in the net's nodelist segment:\r\n" + result.SegmentLine + "\r\n\r\n";
    text += "What to change in your mailer (binkd.cfg), with the hub's host as you have it now:\r\n";
    text += "  address " + result.Address + "@" + files.Domain + "\r\n";
    text += "  node " + std::string(HubAddress) + "@" + files.Domain + " <the hub's host> " +
            (passwordInReply ? result.Password : std::string("<your session password>")) + "\r\n";
    if (passwordInReply)
        text += "Your session password is " + result.Password + ".\r\n";
    else if (!result.VoicePhone.empty())
        text += "Your session password is given to you by telephone, at " + result.VoicePhone + ".\r\n";
    else
        text += "Your session password is given to you by telephone.\r\n";
    text += "From then on you poll the hub as " + result.Address +
            " in a secure session; the temporary address is not yours any more.\r\n\r\n";
    text += std::string(HubSysop) + "\r\n" + std::string(HubBbsName) + ", " + std::string(HubAddress) + "\r\n";
    return text;
}

bool QueueReply(const HubApplication& application, const std::string& text, const std::string& outbound,
                std::string& reply, std::string& why) {
    NetmailLetter letter;
    letter.From = Hub();
    // Goes back to the address the request came from, which is still the applicant's address until
    // he has changed his mailer.
    letter.To = application.Message.From;
    letter.FromName = HeaderName(HubSysop, NameField, "Sysop");
    letter.ToName = HeaderName(application.Message.FromName, NameField, "Applicant");
    letter.Subject = std::string("Re: ") + NodeRequestSubject;
    // The request's MSGID lets the applicant's reader tie the reply to it; it is empty if the
    // request had none.
    letter.ReplyTo = application.Message.MsgId;
    letter.Program = ProgramIdText();
    letter.Body = NetmailBody(text);
    OutboundQueued queued;
    // Held, so the reply waits until the applicant polls and the hub does not call out.
    if (!QueueInOutbound(outbound, letter, queued, why, OutboundFlavour::Hold)) return false;
    reply = queued.OutFile;
    return true;
}

// Uses a Rewritten only for its temporary name. An earlier reply at this path is replaced, and it
// is not kept for putting back.
bool WriteDoorReply(const std::string& path, const std::string& text, std::string& why) {
    Rewritten file;
    file.Path = path;
    if (!WriteBeside(file, text, why)) return false;
    std::string failure;
    if (RenameOver(file.Fresh, path, failure)) return true;
    RemoveFile(file.Fresh);
    why = "cannot rename " + file.Fresh + " to " + path + ": " + failure;
    return false;
}

}  // namespace

bool ReadNodeNumber(const std::string& text, int& node) {
    // Five digits at most keeps the value at 99999 or below, so the sum cannot overflow an int.
    // The range is left to NodeNumberRefusal: "00012" gives 12, and "0" passes here and is refused
    // there. `node` is unchanged on false.
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + (ch - '0');
    }
    node = value;
    return true;
}

// An empty string means the number may be given, as far as the number alone can tell; whether it
// is taken already is seen later, in the segment.
std::string NodeNumberRefusal(int node) {
    if (node < 1 || node > MostNodeNumber) return "a node number is 1 to " + std::to_string(MostNodeNumber);
    if (node == TemporaryNode) return "9999 is the number every applicant uses until he has his own";
    if (node == Hub().Node) return std::to_string(node) + " is the hub's own number";
    return {};
}

std::string PasswordInReplyWarning() {
    return "anyone who polls the hub as the temporary address " + std::to_string(Hub().Zone) + ":" +
           std::to_string(Hub().Net) + "/" + std::to_string(TemporaryNode) +
           " before the applicant can read the held reply, and the password in it";
}

// Refused means the request or the application does not allow it; Failed means a file or another
// step did not work. `result` is filled in along the way, so it counts only with Done.
AssignOutcome AssignNode(const HubApplication& application, const HubFiles& files, const AssignRequest& request,
                         AssignResult& result, std::string& why) {
    std::string refusal = NodeNumberRefusal(request.Node);
    if (!refusal.empty()) {
        why = refusal;
        return AssignOutcome::Refused;
    }
    if (!CheckExtraFlags(request.Flags, why)) return AssignOutcome::Refused;
    const bool door = !application.DoorFolder.empty();
    std::string answerFile;
    if (door) {
        std::string folder = application.DoorFolder;
        // A netmail's DoorFolder is just the record's name and needs the door directory before it;
        // a door record's is a full path already.
        if (application.Source == ApplicationSource::Netmail) {
            if (files.DoorDir.empty()) {
                why = "it came from the door (record " + folder + "): give --door-dir for its reply";
                return AssignOutcome::Refused;
            }
            folder = PathIn(files.DoorDir, folder);
        }
        std::string first = application.FirstName.empty() ? std::string("REPLY") : application.FirstName;
        answerFile = PathIn(folder, first + ".ANS");
    } else if (application.Message.From.Zone == 0) {
        why = "the message does not say which zone it came from";
        return AssignOutcome::Refused;
    }

    const std::string lock = files.Segment + ".lock";
    bool taken = false;
    std::string failure;
    // The lock is a file that must not exist yet, so of two assignments at once only one can make
    // it. The returns above need no clean-up because they come before it; from here on each way
    // out must pass the RemoveFile at the end.
    if (!WriteNewFile(lock, "vornapp " + std::to_string(NetmailProcessId()) + "\n", taken, failure)) {
        why = taken ? lock + " is held by another assignment (or one that stopped: remove it if none is at work)"
                    : "cannot make " + lock + ": " + failure;
        return AssignOutcome::Failed;
    }

    Rewritten rewritten[3];
    Rewritten& segment = rewritten[0];
    Rewritten& nodes = rewritten[1];
    Rewritten& answered = rewritten[2];
    segment.Path = files.Segment;
    nodes.Path = files.BinkdNodes;
    answered.Path = AnsweredFileFor(files.Segment);
    AssignOutcome outcome = AssignOutcome::Failed;
    // Runs once: each break leads to the shared clean-up below, with the outcome Failed unless it
    // was set otherwise.
    for (;;) {
        // Read under the lock, so the checks below and the new content rest on what the last
        // assignment left.
        if (!ReadOld(segment, why) || !ReadOld(nodes, why) || !ReadOld(answered, why)) break;
        if (SegmentNodes(segment.Before).count(request.Node) != 0) {
            why = std::to_string(request.Node) + " is already in " + files.Segment;
            outcome = AssignOutcome::Refused;
            break;
        }
        auto given = ReadAnswered(answered.Before);
        // Looked up by Key, so a door's application answered from its record cannot be answered
        // again from its netmail.
        auto found = given.find(application.Key);
        if (found != given.end()) {
            why = "it was answered already: node " + std::to_string(found->second);
            outcome = AssignOutcome::Refused;
            break;
        }
        FtnAddress address = Hub();
        // The cast loses nothing, as NodeNumberRefusal has already kept the number between 1 and
        // MostNodeNumber.
        address.Node = static_cast<uint16_t>(request.Node);
        result.Address = FtnAddressText(address);
        if (!NewSessionPassword(result.Password, why)) break;
        const AnswersRecord& a = application.Letter.Answers;
        if (application.Letter.Recognised && !a.VoiceArea.empty())
            result.VoicePhone = "1-" + a.VoiceArea + "-" + a.VoiceExchange + "-" + a.VoiceLine;
        // Plain text has no nodelist line, so one is made up with only the applicant's name, in
        // the third field where the sysop stands.
        std::string letterLine = application.Letter.Recognised ? LetterNodelistLine(application.Letter)
                                                               : ",," + ApplicantName(application) + ",,";
        result.SegmentLine = SegmentLine(request.Node, letterLine, request.Flags);
        result.NodeLine = "node " + result.Address + "@" + files.Domain + " - " + result.Password;
        result.DoorReply = door;
        result.ReplyText = ReplyText(application, result, files, request.PasswordInReply);

        std::string nodesText = nodes.Before;
        // A last line without a line end would otherwise run together with the new node line.
        if (!nodesText.empty() && nodesText.back() != '\n') nodesText += '\n';
        nodesText += result.NodeLine + "\n";
        // All three are written before the first rename, so a full disk or a folder that refuses
        // writing shows while the old files are still in place.
        if (!WriteBeside(segment, SegmentWithLine(segment.Before, result.SegmentLine), why) ||
            !WriteBeside(nodes, nodesText, why) ||
            !WriteBeside(answered, answered.Before + AnsweredLine(application.Key, request.Node, Today()), why))
            break;
        bool renamed = true;
        for (Rewritten& file : rewritten) {
            if (!RenameOver(file.Fresh, file.Path, failure)) {
                why = "cannot rename " + file.Fresh + " to " + file.Path + ": " + failure;
                renamed = false;
                break;
            }
            // The temporary name is gone after the rename. Renamed tells PutBack to restore this
            // file if a later one fails: when the second rename fails, the segment gets its old
            // bytes back and the other two lose only their temporary files.
            file.Fresh.clear();
            file.Renamed = true;
        }
        if (!renamed) break;
        // Last of the steps, because PutBack knows only the three files and could not take back a
        // reply already sent out.
        bool replied = door ? WriteDoorReply(answerFile, result.ReplyText, why)
                            : QueueReply(application, result.ReplyText, files.Outbound, result.Reply, why);
        if (!replied) break;
        if (door) result.Reply = answerFile;
        outcome = AssignOutcome::Done;
        break;
    }
    // Done before the lock goes, so no other assignment reads the files half put back. For a
    // refusal nothing has been written yet, and this changes nothing.
    if (outcome != AssignOutcome::Done) PutBack(rewritten, 3);
    RemoveFile(lock);
    return outcome;
}
