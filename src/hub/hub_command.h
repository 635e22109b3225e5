// The hub's mode for scripts: --list prints the applications, --assign
// gives one of them its node number without a screen.
#pragma once

#include <cstdio>
#include <string>

#include "hub/hub_applications.h"
#include "hub/hub_assign.h"

struct HubCommand {
    HubSources Sources;
    HubFiles Files;
    bool List = false;
    bool Assign = false;
    std::string AssignId;
    std::string AssignNode;  // as typed; checked when assigning
    std::string Flags;
    bool PasswordInReply = false;
};

// The folders checked before anything is shown: false with one line.
bool CheckHubFolders(const HubCommand& command, std::string& why);

// The applications and what became of them; false with why.
bool LoadHubApplications(const HubCommand& command, std::vector<HubApplication>& applications,
                         std::vector<std::string>& skipped, std::string& why);

// --list or --assign: the program's status (0, 1 when a file could not be
// read or written, 2 for a refusal), lines on `out` and `err`.
int RunHubCommand(const HubCommand& command, std::FILE* out, std::FILE* err);

// One line for the list: control bytes (tabs, line ends) made "?".
std::string ListField(std::string_view text);
