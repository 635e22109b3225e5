// The real FTN programs on 127.0.0.1 (ftn/judges.sh): a hub binkd, an
// applicant binkd that polls it, crashmail tossing into a *.MSG folder, and
// the messages they leave, read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A *.MSG file as crashmail writes it: the 190-byte header, then the text.
struct TossedMessage {
    std::string File;
    std::string From, To, Subject;
    uint16_t Attribute = 0;
    std::vector<std::string> Kludges;  // without the 01 byte
    std::string Body;                  // the lines after the kludges, CR ended
};

class FtnJudges {
public:
    FtnJudges() = default;
    ~FtnJudges();
    FtnJudges(const FtnJudges&) = delete;
    FtnJudges& operator=(const FtnJudges&) = delete;

    // The folders and configurations, and the hub's binkd listening; with a
    // password, both sides hold it as the applicant's session password.
    bool Start(std::string& why, const std::string& password = {});
    // One session from the applicant's outbound to the hub.
    bool Poll(std::string& why);
    // crashmail's toss of a folder of packets (the hub's insecure inbound
    // unless told) into the netmail folder.
    bool Toss(std::string& why, const std::string& folder = {});

    std::string Outbound() const { return root_ + "/applicant/outbound"; }
    std::string HubInbound() const { return root_ + "/hub/insecure"; }
    std::string HubSecureInbound() const { return root_ + "/hub/inbound"; }
    std::string Root() const { return root_; }
    // The messages in the netmail folder, in the order they were tossed.
    std::vector<TossedMessage> Netmail() const;
    // The binkd and crashmail logs, for a failure's message.
    std::string Logs() const;

private:
    bool Run(const std::string& arguments, std::string& why) const;

    std::string root_;
    bool hubStarted_ = false;
};

// A stored message (*.MSG: the 190-byte header, then the text) as the
// tests' own judge reads it; empty when it is too short for a header.
TossedMessage ReadStoredMessage(const std::string& bytes);
// Waits up to `timeoutMs` until the file holds `text` (a log's line).
bool WaitForFileText(const std::string& path, const std::string& text, int timeoutMs);
// A loopback port nobody listens on now.
int FreePort();

// The names of the files in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
std::string FileBytes(const std::string& path);
// The application file's bytes as a netmail body: CR LF made CR, and a CR
// after the last line.
std::string AsNetmailBody(const std::string& fileBytes);
// "TZUTC: -0500" for this machine now.
std::string TzutcKludgeNow();
