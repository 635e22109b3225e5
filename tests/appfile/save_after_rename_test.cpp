// Once the new application has the name, the save has succeeded: a close or
// a flush of the folder that fails after the rename is one warning, the
// save ends as it always does (status 0, its last prompt on the screen) and
// the file holds the new application. A failure before the rename still
// keeps the old one. The calls fail through the wrapped file calls
// (file_calls.h).
#include <cerrno>
#include <string>

#include "appfile/save_failure.h"
#include "file_calls.h"
#include "save_fixture.h"

namespace {

std::string warned, failed;
void Warn(const std::string& line) { warned = line; }
void Fail(const std::string& line) { failed = line; }

}  // namespace

using SaveAfterRenameTest = SaveTest;

TEST_F(SaveAfterRenameTest, AFailureAfterTheRenameIsAWarningAndTheSaveStands) {
    struct Case {
        AfterRename Call;
        int Error;
        const char* Warning;
    } cases[] = {
        {AfterRename::Close, EIO,
         "Alex.APP was saved, but closing it afterwards failed: Input/output error (error 005)"},
        {AfterRename::Close, ENOSPC,
         "Alex.APP was saved, but closing it afterwards failed: No space left on device (error 028)"},
        {AfterRename::OpenFolder, EMFILE,
         "Alex.APP was saved, but opening its folder to flush it afterwards failed: Too many open files (error 024)"},
        {AfterRename::FlushFolder, EIO,
         "Alex.APP was saved, but flushing its folder afterwards failed: Input/output error (error 005)"},
    };
    Answers.FirstName = "Alex";
    SaveWithKeys();
    const std::string newer = ReadWholeFile("Alex.APP");
    ASSERT_EQ(newer.rfind("Hey Zarin, \r\n", 0), 0u);
    SetSaveWarningReport(Warn);
    SetSaveFailureReport(Fail);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Warning);
        WriteWholeFile("Alex.APP", "older content");
        warned.clear();
        failed.clear();
        HeadlessReset();
        StartConsole();
        FailAfterRename(c.Call, c.Error);
        HeadlessType("\r\r");
        const int status = EndStatusOf([] { SaveApplication(); });
        FailAfterRename(AfterRename::None, 0);
        EXPECT_EQ(status, -1) << "the save went on to its end\n" << ScreenDump();
        EXPECT_EQ(ReadWholeFile("Alex.APP"), newer);
        EXPECT_EQ(warned, c.Warning);
        EXPECT_EQ(failed, "");
        EXPECT_EQ(ScreenDump().find("Runtime error"), std::string::npos) << ScreenDump();
        for (const auto& entry : std::filesystem::directory_iterator("."))
            EXPECT_EQ(entry.path().filename().string(), "Alex.APP") << "nothing else left";
    }
    SetSaveWarningReport(nullptr);
    SetSaveFailureReport(nullptr);
}

TEST_F(SaveAfterRenameTest, WithoutAReportTheWarningWaitsForTheProgramsEnd) {
    Answers.FirstName = "Alex";
    FailAfterRename(AfterRename::FlushFolder, EIO);
    SaveWithKeys();
    FailAfterRename(AfterRename::None, 0);
    EXPECT_EQ(SaveWarning(),
              "Alex.APP was saved, but flushing its folder afterwards failed: Input/output error (error 005)");
    EXPECT_EQ(ReadWholeFile("Alex.APP").rfind("Hey Zarin, \r\n", 0), 0u);
}
