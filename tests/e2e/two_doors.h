// Two doors of one caller at once (the same record on two nodes): one ends
// at the main menu while the other waits at the save's prompt, then the
// other saves in the caller's folder and its caller leaves with Escape. For
// the Linux door and the Windows one under Wine alike.
#pragma once

#include <sys/stat.h>

#include <string>

#include "bbs_client.h"
#include "screen_snapshot.h"

// A started door past its intro to the main menu.
inline bool StartToMainMenu(BbsClient& door, const BbsOptions& options, int timeoutMs) {
    if (!door.Start(options) || !door.WaitUntil([&] { return IntroPromptShown(door); }, timeoutMs)) return false;
    door.Send("\r");
    return WaitForMainMenu(door, timeoutMs);
}

// Empty when all went as it should; else what did not.
inline std::string RunTwoDoorsOfOneCaller(const BbsOptions& options, int timeoutMs) {
    const std::string folder = options.Directory + "/42";
    BbsClient saving, leaving;
    if (!StartToMainMenu(saving, options, timeoutMs) || !ChooseSaveAndWaitForItsPrompt(saving, timeoutMs))
        return "the saving door did not reach the save's prompt: " + saving.Error() + "\n" + DescribeScreen(saving);
    if (!StartToMainMenu(leaving, options, timeoutMs))
        return "the leaving door did not reach the main menu: " + leaving.Error() + "\n" + DescribeScreen(leaving);
    leaving.Send("\033");
    ExitResult left = leaving.WaitForExit(timeoutMs);
    if (!left.Exited || left.Code != 0) return "the leaving door did not end with 0: " + std::to_string(left.Code);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return "the folder was removed from under the saving door";

    saving.Send("\r");
    if (!saving.WaitUntil([&] { return ReadWholeFile(folder + "/.APP").rfind("Hey Zarin, \r\n", 0) == 0; }, timeoutMs))
        return "no application saved\n" + saving.Stderr() + DescribeScreen(saving);
    // The key for the prompt after the save, taken when it comes.
    saving.Send("\r");
    if (!WaitForMainMenu(saving, timeoutMs)) return "no main menu after the save\n" + DescribeScreen(saving);
    saving.Send("\033");
    ExitResult saved = saving.WaitForExit(timeoutMs);
    if (!saved.Exited || saved.Code != 0)
        return "the saving door did not end with 0: status " + std::to_string(saved.Code) + ", signal " +
               std::to_string(saved.Signal) + (saved.TimedOut ? ", still running" : "");
    if (!saving.Stderr().empty()) return "the saving door said: " + saving.Stderr();
    return {};
}
