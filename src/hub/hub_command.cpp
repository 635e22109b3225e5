/*
 * Lists the applications, or gives one its node number, without a screen; the loading done here
 * also feeds the hub's screen. RunHubCommand checks the folders, loads the applications and marks
 * those already answered, then prints the rows or hands the chosen application to AssignNode. The
 * output stream carries results alone, the rows or the password, and messages go to the error
 * stream, so a script can read the one without sorting out the other.
 */
#include "hub/hub_command.h"

#include "hub/answered_file.h"
#include "netmail/netmail_files.h"

namespace {

constexpr int Refused = 2;
constexpr size_t MostAnsweredBytes = 16u << 20;

std::string StateText(const HubApplication& application) {
    return application.Node == 0 ? "new" : "node " + std::to_string(application.Node);
}

}  // namespace

// The cast to unsigned char comes first because a plain char may be signed: a byte of 128 or more
// would then be negative and pass for a control byte. One byte gives one byte, so "A", tab, "B"
// becomes "A?B".
std::string ListField(std::string_view text) {
    std::string field;
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        field += byte < 32 || byte == 127 ? '?' : ch;
    }
    return field;
}

// An option left empty is not checked, and the first folder that fails ends the checking. The
// outbound is needed for a reply, so --list works without a usable one.
bool CheckHubFolders(const HubCommand& command, std::string& why) {
    std::string failure;
    if (!command.Sources.Netmail.empty() && !CheckReadableFolder(command.Sources.Netmail, failure)) {
        why = "vornapp: --netmail '" + command.Sources.Netmail + "' will not do: " + failure;
        return false;
    }
    if (!command.Sources.DoorDir.empty() && !CheckReadableFolder(command.Sources.DoorDir, failure)) {
        why = "vornapp: --door-dir '" + command.Sources.DoorDir + "' will not do: " + failure;
        return false;
    }
    if (!command.Sources.Jam.empty() && !CheckJamBase(command.Sources.Jam, failure)) {
        why = "vornapp: --jam '" + command.Sources.Jam + "' will not do: " + failure;
        return false;
    }
    std::string absolute;
    if (!command.List && !CheckNetmailFolder(command.Files.Outbound, absolute, failure)) {
        why = "vornapp: --outbound '" + command.Files.Outbound + "' will not do: " + failure;
        return false;
    }
    return true;
}

bool LoadHubApplications(const HubCommand& command, std::vector<HubApplication>& applications,
                         std::vector<std::string>& skipped, std::string& why) {
    if (!ReadApplications(command.Sources, applications, skipped, why)) return false;
    std::string answered, failure;
    bool missing = false;
    const std::string file = AnsweredFileFor(command.Files.Segment);
    // A missing answered file passes. Other read failures stop the loading, since going on without
    // the marks would show answered applications as new.
    if (!ReadWholeFile(file, MostAnsweredBytes, answered, missing, failure) && !missing) {
        why = "cannot read " + file + ": " + failure;
        return false;
    }
    MarkAnswered(applications, answered);
    return true;
}

int RunHubCommand(const HubCommand& command, std::FILE* out, std::FILE* err) {
    std::string why;
    if (!CheckHubFolders(command, why)) {
        std::fprintf(err, "%s\n", why.c_str());
        return Refused;
    }
    std::vector<HubApplication> applications;
    std::vector<std::string> skipped;
    if (!LoadHubApplications(command, applications, skipped, why)) {
        std::fprintf(err, "vornapp: %s\n", why.c_str());
        return 1;
    }
    if (command.List) {
        // Skipped files are named on `err`, which keeps `out` at one row per application.
        for (const std::string& line : skipped) std::fprintf(err, "vornapp: left out %s\n", ListField(line).c_str());
        for (const HubApplication& application : applications) {
            // Tabs separate the five fields. Text from a letter goes through ListField, so a tab
            // inside a BBS name cannot shift the columns after it.
            std::string line = ListField(application.Id) + '\t' + ListField(application.Date) + '\t' +
                               ListField(ApplicantBbsName(application)) + '\t' + ListField(ApplicantName(application)) +
                               '\t' + StateText(application);
            std::fprintf(out, "%s\n", line.c_str());
        }
        // Output is buffered, so a full disk or closed pipe may show up no sooner than the flush.
        if (std::fflush(out) != 0 || std::ferror(out)) {
            std::perror("vornapp: cannot write to standard output");
            return 1;
        }
        return 0;
    }

    // Points into `applications`, which must not grow or be reordered before AssignNode and the
    // messages after it are done.
    const HubApplication* chosen = nullptr;
    for (const HubApplication& application : applications)
        if (application.Id == command.AssignId) chosen = &application;
    if (chosen == nullptr) {
        std::fprintf(err, "vornapp: --assign: no application '%s' (vornapp --hub ... --list names them)\n",
                     ListField(command.AssignId).c_str());
        return Refused;
    }
    AssignRequest request;
    if (!ReadNodeNumber(command.AssignNode, request.Node)) {
        std::fprintf(err, "vornapp: --assign: '%s' is not a node number (1 to 32767)\n",
                     ListField(command.AssignNode).c_str());
        return Refused;
    }
    request.Flags = command.Flags;
    request.PasswordInReply = command.PasswordInReply;
    AssignResult result;
    AssignOutcome outcome = AssignNode(*chosen, command.Files, request, result, why);
    if (outcome != AssignOutcome::Done) {
        std::fprintf(err, "vornapp: %s not given to %s: %s\n", command.AssignNode.c_str(),
                     ListField(ApplicantName(*chosen)).c_str(), ListField(why).c_str());
        return outcome == AssignOutcome::Refused ? Refused : 1;
    }
    // The password stands alone on its line so that a script can capture it as it is.
    std::fprintf(out, "%s\n", result.Password.c_str());
    std::fprintf(err, "vornapp: %s given to %s: its line added to %s, its node line to %s, the reply %s %s\n",
                 result.Address.c_str(), ListField(ApplicantName(*chosen)).c_str(), command.Files.Segment.c_str(),
                 command.Files.BinkdNodes.c_str(), result.DoorReply ? "written to" : "held in", result.Reply.c_str());
    // The number has been given by now, so this message tells where the password can still be
    // found instead of saying that the assignment failed.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "vornapp: cannot write the password to standard output: it is in %s\n", command.Files.BinkdNodes.c_str());
        return 1;
    }
    return 0;
}
