// The applications that arrived at the hub: node number requests in its
// *.MSG netmail folder or its JAM netmail base (to the hub's sysop, with
// the request's subject)
// and door callers' <folder>/<FirstName>.APP files, newest first, each
// with what became of it.
#pragma once

#include <string>
#include <vector>

#include "hub/application_letter.h"
#include "hub/stored_message.h"

enum class ApplicationSource { Netmail, Door };

struct HubApplication {
    // What --assign names it by: its MSGID ("77:3640/9999 6e1f2a3b"), the
    // message's file name ("msg:12.msg") or JAM number ("jam:3") when it has
    // none, or "door:<folder>".
    std::string Id;
    // What <segment>.answered remembers it by: the MSGID, or "door:<folder>"
    // for a door's application whichever way it came.
    std::string Key;
    std::string Date;   // "2027-01-04 09:15"
    ApplicationSource Source = ApplicationSource::Netmail;
    std::string Where;  // "77:3640/9999 netmail", "door record 42"
    std::string File;   // the .MSG or .APP read
    StoredMessage Message;   // a netmail's header and text
    std::string DoorFolder;  // a door application's caller folder
    std::string FirstName;   // the .APP's name without ".APP"
    ApplicationLetter Letter;
    int Node = 0;  // the node number given (0: not answered yet)
};

struct HubSources {
    std::string Netmail;  // empty: none
    std::string DoorDir;  // empty: none
    std::string Jam;      // a JAM base: its files' path without .jhr/.jdt; empty: none
};

// A JAM base whose header and text files can be read: false with why.
bool CheckJamBase(const std::string& base, std::string& why);

// A folder that can be read: false with one line of why otherwise.
bool CheckReadableFolder(const std::string& folder, std::string& why);

// Every application in the sources, newest first. Messages and files that
// cannot be read are left out, each with a line in `skipped`. False with
// why when a folder cannot be listed.
bool ReadApplications(const HubSources& sources, std::vector<HubApplication>& applications,
                      std::vector<std::string>& skipped, std::string& why);

// The node numbers <segment>.answered gives, put on each application.
void MarkAnswered(std::vector<HubApplication>& applications, const std::string& answeredBytes);

// The applicant's name as the list shows it.
std::string ApplicantName(const HubApplication& application);
std::string ApplicantBbsName(const HubApplication& application);
