// A busy mailer never loses the netmail: binkd in a session holds the
// node's .bsy, the save says so and keeps the netmail beside the .APP, and
// a later prompt, the end's wait, the next run or --queue queues it; the
// real binkd then carries it to the hub and crashmail tosses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netmail_e2e.h"

namespace {

using namespace netmail_e2e;

// A mailer in a session with the hub holds its .bsy when the applicant
// saves: the save says so at once, and the netmail waits beside the .APP
// as a whole packet; the mailer done, the next prompt queues it, and the
// next poll sends it.
TEST_F(NetmailE2e, ANetmailHeldUpByABusyMailerIsQueuedAtTheNextPrompt) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant();
    std::string screen;
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP", false, &screen));
    EXPECT_NE(screen.find("netmail waits: the mailer is busy"), std::string::npos) << screen << DescribeScreen(term);
    std::cout << "[ screen   ]\n" << screen << "\n";
    std::vector<std::string> kept = WaitingPackets();
    ASSERT_EQ(kept.size(), 1u);
    std::string why;
    size_t packetEnd = 0;
    ASSERT_TRUE(PacketIsWhole(FileBytes(directory + "/" + kept[0]), packetEnd, why)) << why;
    EXPECT_FALSE(Exists(OutFile()));

    std::filesystem::remove(BusyFile());
    // "Look at Answers": its first prompt tries again.
    SendDown(term);
    SendDown(term);
    SendDown(term);
    ASSERT_TRUE(term.WaitUntil([&] { return MenuBarEntry(term) == 4; }, Timeout));
    SendEnter(term);
    ASSERT_TRUE(term.WaitUntil([&] { return Exists(OutFile()); }, Timeout)) << DescribeScreen(term);
    EXPECT_TRUE(WaitingPackets().empty());
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(term.WaitUntil([&] { return IntroPromptShown(term); }, Timeout)) << DescribeScreen(term);
        SendEnter(term);
    }
    ASSERT_TRUE(WaitForMainMenu(term, Timeout)) << DescribeScreen(term);
    term.Send("\033");
    Finish();
    EXPECT_EQ(line, "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 to Zarin at "
                    "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it");
    ExpectDelivered(1);
}

// binkd holds the .bsy through the program's end: the end says so and
// tries for a while; the session over, the netmail is queued then.
TEST_F(NetmailE2e, ABusyMailerThatFinishesDuringTheEndWaitGetsTheNetmail) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant();
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().find("trying again for up to 60 s") != std::string::npos; },
                               Timeout))
        << term.Output().substr(term.Output().size() > 600 ? term.Output().size() - 600 : 0);
    const std::string said = EndLine(term.Output(), "vornapp: netmail waits: ");
    std::cout << "[ stderr   ] " << said << "\n";
    EXPECT_NE(said.find(BusyFile() + " is held by another program (made "), std::string::npos) << said;
    std::filesystem::remove(BusyFile());
    Finish();
    EXPECT_EQ(line.rfind("vornapp: netmail queued: the application from Alex Sampleton", 0), 0u) << line;
    EXPECT_TRUE(WaitingPackets().empty());
    ExpectDelivered(1);
}

// The .bsy stays held past the end's wait: the netmail stays beside the
// .APP, the end line says where and how to queue it; --queue does once the
// mailer is done, and the next poll sends it with the MSGID it was given.
TEST_F(NetmailE2e, ANetmailTheMailerNeverTookIsQueuedByQueue) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant({{"VORNAPP_TEST_NETMAIL_WAIT_MS", "300"}});
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    Finish();
    std::vector<std::string> kept = WaitingPackets();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(line.rfind("vornapp: no netmail queued for Zarin at 77:3640/1: " + BusyFile() + " is held by another "
                         "program (made ", 0), 0u) << line;
    EXPECT_NE(line.find("the netmail waits in " + directory + "/" + kept[0] +
                        ": the next run with --outbound queues it first, or vornapp --outbound " + judges.Outbound() +
                        " --queue Alex.APP"),
              std::string::npos)
        << line;
    EXPECT_EQ(FileBytes(BusyFile()), "binkd 1\n");
    const std::string serial = kept[0].substr(kept[0].size() - 12, 8);

    // Still busy: --queue says so, keeps the packet, and ends with 1.
    Queued busy = RunQueue("Alex.APP", {{"VORNAPP_TEST_NETMAIL_WAIT_MS", "0"}});
    EXPECT_EQ(busy.Status, 1);
    EXPECT_NE(busy.Err.find("vornapp: no netmail queued for Zarin at 77:3640/1: " + BusyFile()), std::string::npos)
        << busy.Err;
    EXPECT_EQ(WaitingPackets(), kept);

    std::filesystem::remove(BusyFile());
    Queued done = RunQueue("Alex.APP");
    std::cout << "[ --queue  ] " << done.Err;
    EXPECT_EQ(done.Status, 0);
    EXPECT_EQ(done.Err, "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 to Zarin at "
                        "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it\n");
    EXPECT_TRUE(WaitingPackets().empty());
    std::vector<TossedMessage> netmail = ExpectDelivered(1);
    ASSERT_EQ(netmail.size(), 1u);
    EXPECT_EQ(Kludge(netmail[0], "MSGID:"), "MSGID: 77:3640/9999 " + serial);
}

// The .bsy held through a run's end; the next run, the mailer done, queues
// the netmail that run left before anything else, and its own save after
// it: the next poll sends both, the earlier one with the MSGID it was given.
TEST_F(NetmailE2e, TheNextRunQueuesTheNetmailAnEarlierRunLeftFirst) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant({{"VORNAPP_TEST_NETMAIL_WAIT_MS", "0"}});
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    Finish();
    std::vector<std::string> kept = WaitingPackets();
    ASSERT_EQ(kept.size(), 1u) << line;
    const std::string serial = kept[0].substr(kept[0].size() - 12, 8);
    std::filesystem::remove(BusyFile());

    PtyTerminal next;
    PtyOptions options = VornappOptions(80, 25, directory);
    options.Args = {"--outbound", judges.Outbound()};
    std::string why;
    ASSERT_TRUE(StartAtMainMenu(next, options, Timeout, &why)) << why;
    // Queued as the run starts, before the first save.
    EXPECT_TRUE(Exists(OutFile()));
    EXPECT_TRUE(WaitingPackets().empty());
    ASSERT_TRUE(FillSaveAndLeave(next, 1, directory + "/Alex.APP"));
    ExitResult ended = next.WaitForExit(Timeout);
    ASSERT_TRUE(ended.Exited) << DescribeScreen(next);
    EXPECT_EQ(ended.Code, 0);
    EXPECT_EQ(EndLine(next.Output(), "vornapp: n"),
              "vornapp: netmail queued: the application from Alex Sampleton at 77:3640/9999 and 1 left by an "
              "earlier run to Zarin at 77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it");
    std::vector<TossedMessage> netmail = ExpectDelivered(2);
    ASSERT_EQ(netmail.size(), 2u);
    EXPECT_EQ(Kludge(netmail[0], "MSGID:"), "MSGID: 77:3640/9999 " + serial);
    EXPECT_NE(Kludge(netmail[1], "MSGID:"), Kludge(netmail[0], "MSGID:"));
}

// --queue of an application saved long ago, with no netmail waiting: a new
// netmail from the file, from the name its letter gives.
TEST_F(NetmailE2e, QueueSendsASavedApplicationAgain) {
    const std::string sample = FileBytes(SAMPLE_APPLICATION);
    ASSERT_FALSE(sample.empty());
    WriteFile(directory + "/Marten.APP", sample);
    Queued done = RunQueue("Marten.APP", {}, {"--flag", directory + "/binkout.now"});
    EXPECT_EQ(done.Status, 0) << done.Err;
    EXPECT_EQ(done.Err, "vornapp: netmail queued: the application from Marten Oakley at 77:3640/9999 to Zarin at "
                        "77:3640/1 in " + OutFile() + "; poll the hub with your mailer to send it\n");
    EXPECT_TRUE(Exists(directory + "/binkout.now"));
    std::vector<TossedMessage> netmail = ExpectDelivered(1);
    ASSERT_EQ(netmail.size(), 1u);
    ExpectApplicationNetmail(netmail[0], "Marten Oakley", "77:3640/9999");
    EXPECT_EQ(netmail[0].Body, AsNetmailBody(sample));

    Queued missing = RunQueue("Nobody.APP");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "vornapp: no netmail queued for Zarin at 77:3640/1: --queue: cannot read Nobody.APP: No "
                           "such file or directory\n");
    // A file that is no saved application is not sent anywhere.
    const std::pair<std::string, std::string> others[] = {
        {"Sincerely\nMarten\n", "it has no Name: line with a name"},
        {"Hey\nName:    \n", "it has no Name: line with a name"},
        {std::string("\nName: Marten\n\0\1", 16), "it holds NUL bytes"},
    };
    for (const auto& [other, why] : others) {
        WriteFile(directory + "/Other.APP", other);
        Queued refused = RunQueue("Other.APP");
        EXPECT_EQ(refused.Status, 1);
        EXPECT_EQ(refused.Err, "vornapp: no netmail queued for Zarin at 77:3640/1: --queue: Other.APP is not an "
                               "application vornapp saved (" + why + ")\n");
    }
    EXPECT_FALSE(Exists(OutFile()));
}

// A signal while the end waits for the mailer ends the program at once,
// the netmail left beside the .APP and the end line said.
TEST_F(NetmailE2e, ASignalDuringTheEndWaitEndsTheProgramAtOnce) {
    WriteFile(BusyFile(), "binkd 1\n");
    StartApplicant({{"VORNAPP_TEST_NETMAIL_WAIT_MS", "600000"}});
    ASSERT_TRUE(FillSaveAndLeave(term, 1, directory + "/Alex.APP"));
    ASSERT_TRUE(term.WaitUntil([&] { return term.Output().find("trying again for up to 600 s") != std::string::npos; },
                               Timeout));
    term.SendSignal(SIGTERM);
    // Far sooner than the wait's ten minutes: the test's own bound.
    end = term.WaitForExit(Timeout);
    ASSERT_TRUE(end.Exited);
    EXPECT_EQ(end.Code, 128 + SIGTERM);
    line = EndLine(term.Output(), "vornapp: no netmail queued");
    EXPECT_NE(line.find("the netmail waits in " + directory + "/Alex.APP."), std::string::npos) << line;
    EXPECT_EQ(WaitingPackets().size(), 1u);
}

}  // namespace
