#include "app/hub_mode.h"

#include <cstdio>

#include "hub/hub_command.h"

int RunHubMode(const CommandLine& commandLine) {
    const HubCommand& hub = commandLine.HubJob;
    if (hub.List || hub.Assign) return RunHubCommand(hub, stdout, stderr);
    std::fputs("vornapp: the hub's screen is not built in yet: use --list or --assign\n", stderr);
    return UsageStatus;
}
