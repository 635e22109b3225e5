#include "app/hub_mode.h"

#include <cstdio>

#include "hub/hub_command.h"
#include "hub/hub_screen.h"
#include "screens/review.h"

bool HubModeForScripts(const CommandLine& commandLine) {
    return commandLine.HubJob.List || commandLine.HubJob.Assign;
}

int RunHubForScripts(const CommandLine& commandLine) { return RunHubCommand(commandLine.HubJob, stdout, stderr); }

bool HubScreenCanStart(const CommandLine& commandLine) {
    std::string why;
    if (CheckHubFolders(commandLine.HubJob, why)) return true;
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
}

void RunHubScreenMode(const CommandLine& commandLine) { RunHubScreen(commandLine.HubJob, ShowReview); }
