// The hub's mode on the screen: the applications that arrived in a
// lightbar list like the main menu's, each shown as the review pages show
// an applicant's answers, and given its node number from its page.
#pragma once

#include "hub/hub_command.h"

// Runs until the sysop leaves with Escape, then ends the program. The
// review's two pages are drawn by `showAnswerPages` from the answers
// record (the applicant's screens draw them); a letter vornapp did not
// write is shown as plain text.
[[noreturn]] void RunHubScreen(const HubCommand& command, void (*showAnswerPages)());
