// Two saves of the same file at once on Windows: two copies of this test
// program save over and over into one folder, and every time either reads
// the file it is one whole application. A lock another program holds on the
// file does not make a save wait.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../appfile/save_fixture.h"
#include "../appfile/two_applications.h"

namespace {

constexpr int SavesEach = 40;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The file as it stands between two saves: read under a shared lock, which
// a save holding the file keeps waiting.
std::string ReadBetweenSaves(const char* name) {
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(cannot open)";
    OVERLAPPED whole{};
    LockFileEx(file, 0, 0, MAXDWORD, MAXDWORD, &whole);
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// Starts this test program again on one test, in `directory`, with
// VORNAPP_SAVER set to `which`; the variables are the child's from birth.
HANDLE StartSaver(const char* which, const std::filesystem::path& directory, const char* test) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" +
                           std::wstring(test, test + std::strlen(test));
    SetEnvironmentVariableA("VORNAPP_SAVER", which);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  directory.wstring().c_str(), &startup, &process);
    SetEnvironmentVariableA("VORNAPP_SAVER", nullptr);
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// The whole file through a handle of our own (another handle may not read
// what this one holds locked).
std::string ReadThrough(HANDLE file) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

DWORD ExitCodeOf(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 999;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

}  // namespace

// The saving copy: skipped unless the test below started it.
TEST(WindowsSaveLockChild, SavesOverAndOver) {
    const std::string which = Environment("VORNAPP_SAVER");
    if (which.empty()) GTEST_SKIP() << "run by WindowsSaveLock.TwoProgramsSavingAtOnce";
    HeadlessReset();
    StartConsole();
    const std::string longer = ReadWholeFile("long.expected");
    const std::string shorter = ReadWholeFile("short.expected");
    ASSERT_FALSE(longer.empty());
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, Environment("VORNAPP_SAVER_GO").c_str());
    ASSERT_NE(go, nullptr);
    WaitForSingleObject(go, 30000);
    CloseHandle(go);
    for (int save = 0; save < SavesEach; ++save) {
        if (which == "long")
            LongApplication();
        else
            ShortApplication();
        HeadlessType("\r\r");
        ASSERT_EQ(EndStatusOf([] { SaveApplication(); }), -1);
        const std::string saved = ReadBetweenSaves("Alex.APP");
        ASSERT_TRUE(saved == longer || saved == shorter)
            << "save " << save << ": " << saved.size() << " bytes, neither application whole";
    }
}

using WindowsSaveLock = SaveTest;

TEST_F(WindowsSaveLock, TwoProgramsSavingAtOnce) {
    WriteWholeFile("long.expected", SavedAlone(LongApplication));
    WriteWholeFile("short.expected", SavedAlone(ShortApplication));
    const std::string goName = "vornapp-save-go-" + std::to_string(GetCurrentProcessId());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, goName.c_str());
    ASSERT_NE(go, nullptr);
    SetEnvironmentVariableA("VORNAPP_SAVER_GO", goName.c_str());
    HANDLE longSaver = StartSaver("long", Directory, "WindowsSaveLockChild.SavesOverAndOver");
    HANDLE shortSaver = StartSaver("short", Directory, "WindowsSaveLockChild.SavesOverAndOver");
    SetEnvironmentVariableA("VORNAPP_SAVER_GO", nullptr);
    ASSERT_NE(longSaver, nullptr);
    ASSERT_NE(shortSaver, nullptr);
    // Both are started before either is let go.
    Sleep(200);
    SetEvent(go);
    EXPECT_EQ(ExitCodeOf(longSaver), 0u) << "the saver of the longer application found a mixed file";
    EXPECT_EQ(ExitCodeOf(shortSaver), 0u) << "the saver of the shorter application found a mixed file";
    CloseHandle(go);
    const std::string saved = ReadWholeFile("Alex.APP");
    EXPECT_TRUE(saved == ReadWholeFile("long.expected") || saved == ReadWholeFile("short.expected"));
}

TEST_F(WindowsSaveLock, AFileAnotherProgramHoldsIsReplacedOrKeptWithoutWaiting) {
    // Windows 10 and later replace it (a rename with POSIX semantics);
    // where that cannot be (older Windows, Wine), the save waits a moment
    // for it and then fails with 13, the old file as it was.
    const std::string whole = SavedAlone(LongApplication);
    const std::string half = "Hey Zarin, \r\n\r\nPlease accept";
    WriteWholeFile("Alex.APP", half);
    HANDLE other = CreateFileA("Alex.APP", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED all{};
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &all));
    Answers = AnswersRecord{};
    LongApplication();
    HeadlessType("\r\r");
    const int status = EndStatusOf([] { SaveApplication(); });
    EXPECT_EQ(ReadThrough(other), half) << "the old file, still open, as it was";
    UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &all);
    CloseHandle(other);
    if (status == -1) {
        std::printf("replaced while held open\n");
        EXPECT_EQ(ReadWholeFile("Alex.APP"), whole);
    } else {
        std::printf("kept while held open: status %d\n", status);
        EXPECT_EQ(status, 13);
        EXPECT_NE(ScreenDump().find("Runtime error 013 at Close(Alex.APP)."), std::string::npos) << ScreenDump();
        EXPECT_EQ(ReadWholeFile("Alex.APP"), half);
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_EQ(entry.path().extension().string() == ".tmp", false) << entry.path().string();
}
