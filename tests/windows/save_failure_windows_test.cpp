// Failed saves on Windows report the numbers Linux reports for the same
// failure; a first name that Windows takes for a device still gives a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../appfile/save_fixture.h"
#include "appfile/checked_file.h"
#include "appfile/windows/windows_error.h"

TEST(WindowsErrorNumbers, AsOnLinux) {
    struct Case {
        DWORD Windows;
        bool Directory;
        int Linux;
    } cases[] = {
        {ERROR_PATH_NOT_FOUND, false, 2},   // a missing directory
        {ERROR_FILE_NOT_FOUND, false, 2},
        {ERROR_DISK_FULL, false, 28},       // a full disk
        {ERROR_HANDLE_DISK_FULL, false, 28},
        {ERROR_ACCESS_DENIED, false, 13},   // a denied write
        {ERROR_SHARING_VIOLATION, false, 13},
        {ERROR_ACCESS_DENIED, true, 21},    // a directory in the way
        {ERROR_WRITE_PROTECT, false, 30},
        {ERROR_FILE_TOO_LARGE, false, 27},
        {ERROR_FILENAME_EXCED_RANGE, false, 36},
        {ERROR_NOT_ENOUGH_MEMORY, false, 12},
        {ERROR_INVALID_HANDLE, false, 9},
        {ERROR_CRC, false, 5},
        {12345, false, 5},                  // unknown: an input/output error
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorNumberOfWindowsError(c.Windows, c.Directory), c.Linux) << "Windows error " << c.Windows;
}

using WindowsSaveTest = SaveTest;

TEST_F(WindowsSaveTest, ADirectoryOfThatName) {
    Answers.FirstName = "Alex";
    ASSERT_TRUE(std::filesystem::create_directory("Alex.APP"));
    HeadlessType("\r\r");
    EXPECT_EQ(EndStatusOf([] { SaveApplication(); }), 21);
    EXPECT_NE(ScreenDump().find("Runtime error 021 at Rewrite(Alex.APP)."), std::string::npos) << ScreenDump();
}

TEST_F(WindowsSaveTest, TheCurrentDirectoryRemoved) {
    Answers.FirstName = "Alex";
    ASSERT_TRUE(std::filesystem::create_directory("gone"));
    const std::filesystem::path gone = std::filesystem::current_path() / "gone";
    std::filesystem::current_path(gone);
    if (!RemoveDirectoryW(gone.wstring().c_str())) {
        std::filesystem::current_path(Directory);
        GTEST_SKIP() << "the current directory cannot be removed here";
    }
    HeadlessType("\r\r");
    int status = EndStatusOf([] { SaveApplication(); });
    std::filesystem::current_path(Directory);
    EXPECT_EQ(status, 2);
    EXPECT_NE(ScreenDump().find("Runtime error 002 at Rewrite(Alex.APP)."), std::string::npos) << ScreenDump();
}

TEST_F(WindowsSaveTest, AReadOnlyFileIsLeftAsItWas) {
    Answers.FirstName = "Alex";
    WriteWholeFile("Alex.APP", "older content");
    ASSERT_TRUE(SetFileAttributesA("Alex.APP", FILE_ATTRIBUTE_READONLY));
    // Wine keeps the attribute in the file's permissions, which do not hold
    // for root.
    HANDLE probe = CreateFileA("Alex.APP", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        SetFileAttributesA("Alex.APP", FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "a read-only file can be written here (Wine run as root)";
    }
    HeadlessType("\r\r");
    EXPECT_EQ(EndStatusOf([] { SaveApplication(); }), 13);
    EXPECT_NE(ScreenDump().find("Runtime error 013 at Rewrite(Alex.APP)."), std::string::npos) << ScreenDump();
    EXPECT_EQ(ReadWholeFile("Alex.APP"), "older content");
    SetFileAttributesA("Alex.APP", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsSaveTest, AHiddenFileIsReplacedAndStaysHidden) {
    Answers.FirstName = "Alex";
    WriteWholeFile("Alex.APP", std::string(5000, '@'));
    ASSERT_TRUE(SetFileAttributesA("Alex.APP", FILE_ATTRIBUTE_HIDDEN));
    SaveWithKeys();
    const std::string saved = ReadWholeFile("Alex.APP");
    EXPECT_EQ(saved.find("@@"), std::string::npos) << "emptied before it was written";
    EXPECT_NE(saved.find("Alex"), std::string::npos);
    EXPECT_NE(GetFileAttributesA("Alex.APP") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

namespace {

// The full name with the prefix that keeps Windows from reading device names.
std::wstring Verbatim(const std::string& name) {
    return L"\\\\?\\" + (std::filesystem::current_path() / name).wstring();
}

// The size of the file of that name in the current directory, as the
// directory lists it; -1 when there is none.
long long ListedSize(const std::string& name) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(Verbatim("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    long long size = -1;
    const std::wstring wanted(name.begin(), name.end());
    do {
        if (wanted == found.cFileName) size = (static_cast<long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return size;
}

}  // namespace

TEST_F(WindowsSaveTest, FirstNamesThatWindowsTakesForDevices) {
    // "Con.APP" and "Nul.APP" name devices in the Windows API: the save
    // would go to the console or nowhere and count as done.
    for (const char* name : {"Con", "Nul", "Aux", "Prn", "Com1", "Lpt1"}) {
        Answers = AnswersRecord{};
        Answers.FirstName = name;
        SaveWithKeys();
        const std::string file = std::string(name) + ".APP";
        EXPECT_GT(ListedSize(file), 100) << file << " is a file in the directory";
        DeleteFileW(Verbatim(file).c_str());
    }
}

TEST_F(WindowsSaveTest, WhatAStoppedSaveLeftGoesAtTheNextStart) {
    Answers.FirstName = "Alex";
    WriteWholeFile("Alex.APP", "older content");
    SaveWithKeys();
    EXPECT_NE(ReadWholeFile("Alex.APP"), "older content");
    // One of a process that has ended, one of this one (still writing, as
    // far as anyone can tell), files that only look alike, and an earlier
    // version's names: gone only when the file begins as an application.
    const std::string mine = ".Alex.APP.vornapp-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    WriteWholeFile(".Alex.APP.vornapp-4000000000.tmp", "half");
    WriteWholeFile(mine, "half");
    WriteWholeFile("notes.tmp", "kept");
    WriteWholeFile("Budget.APP.2024.tmp", "a user's own");
    WriteWholeFile("Alex.APP.4000000001.tmp", "Hey Zarin, \r\nhalf");
    RemoveStaleSaveFiles();
    EXPECT_FALSE(FileExists(".Alex.APP.vornapp-4000000000.tmp"));
    EXPECT_FALSE(FileExists("Alex.APP.4000000001.tmp"));
    EXPECT_TRUE(FileExists(mine));
    EXPECT_TRUE(FileExists("notes.tmp"));
    EXPECT_TRUE(FileExists("Budget.APP.2024.tmp"));
    EXPECT_TRUE(FileExists("Alex.APP"));
}
