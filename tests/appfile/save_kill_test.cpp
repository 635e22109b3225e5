// A re-save killed at each of its steps (every write, the flush, the rename)
// leaves the old whole application or the new whole one, never anything
// else; what it was writing goes at the next start, and only that. The
// save's file calls are wrapped (file_calls.h): a child arms the kill.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appfile/checked_file.h"
#include "file_calls.h"
#include "save_fixture.h"
#include "two_applications.h"

using SaveKillTest = SaveTest;

TEST_F(SaveKillTest, AReSaveKilledAtAnyStepLeavesAWholeApplication) {
    const std::string newer = SavedAlone(LongApplication);
    const std::string older = SavedAlone(ShortApplication);
    int keptOld = 0, gotNew = 0, killed = 0;
    for (int at = 1;; ++at) {
        WriteWholeFile("Alex.APP", older);
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LongApplication();
            KillAtFileStep(at);
            HeadlessType("\r\r");
            EndStatusOf([] { SaveApplication(); });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string saved = ReadWholeFile("Alex.APP");
        EXPECT_TRUE(saved == older || saved == newer) << "killed at step " << at << ": " << saved.size() << " bytes";
        (saved == older ? keptOld : gotNew) += 1;
        if (!WIFSIGNALED(status)) {
            // Past the last step: the save ended on its own.
            EXPECT_EQ(saved, newer);
            break;
        }
        ++killed;
        // The next start removes the new file the killed save left.
        RemoveStaleSaveFiles();
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_EQ(entry.path().filename().string(), "Alex.APP") << "left after step " << at;
    }
    EXPECT_GT(killed, 40) << "a write per line, the flush and the rename";
    std::printf("killed at each of %d steps: the old application whole %d times, the new one whole %d times\n",
                killed, keptOld, gotNew - 1);
}

TEST_F(SaveKillTest, TheNextStartRemovesOnlyWhatNoSaveIsWriting) {
    // A save still writing holds its file marked (a lock no one waits for).
    WriteWholeFile(".Alex.APP.vornapp-1234.tmp", "being written");
    int writing = open(".Alex.APP.vornapp-1234.tmp", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(flock(writing, LOCK_EX | LOCK_NB), 0);
    for (const char* name : {".Alex.APP.vornapp-99.tmp", "..APP.vornapp-5-2.tmp", ".Sue Ann.APP.vornapp-77.tmp"})
        WriteWholeFile(name, "stopped");
    // An earlier version's names: its stopped saves began as every
    // application does; a user's files of such names did not.
    for (const char* name : {"Alex.APP.99.tmp", ".APP.5-2.tmp"}) WriteWholeFile(name, "Hey Zarin, \r\nstopped");
    for (const char* name : {"Budget.APP.2024.tmp", "Taxes.APP.1-2.tmp", "Empty.APP.7.tmp", "Hey.APP.8.tmp"})
        WriteWholeFile(name, std::string(name) == "Empty.APP.7.tmp" ? "" : name[0] == 'H' ? "Hey Zarin," : "mine");
    // Names a save never makes, a link and a folder of a save's name.
    for (const char* name : {"Alex.APP", "notes.tmp", "Alex.APP.tmp", "Alex.APP.12x.tmp", "Alex.APP.1-.tmp",
                             "Alex.APP.vornapp-3.tmp", ".Alex.APP.vornapp-.tmp", ".Alex.vornapp-3.tmp"})
        WriteWholeFile(name, "kept");
    ASSERT_EQ(symlink("Alex.APP", ".Bob.APP.vornapp-3.tmp"), 0);
    ASSERT_EQ(mkdir(".Cy.APP.vornapp-4.tmp", 0700), 0);
    RemoveStaleSaveFiles();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(".")) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".Alex.APP.vornapp-.tmp", ".Alex.APP.vornapp-1234.tmp",
                                              ".Alex.vornapp-3.tmp", ".Bob.APP.vornapp-3.tmp", ".Cy.APP.vornapp-4.tmp",
                                              "Alex.APP", "Alex.APP.1-.tmp", "Alex.APP.12x.tmp", "Alex.APP.tmp",
                                              "Alex.APP.vornapp-3.tmp", "Budget.APP.2024.tmp", "Empty.APP.7.tmp",
                                              "Hey.APP.8.tmp", "Taxes.APP.1-2.tmp", "notes.tmp"}));
    close(writing);
}
