// Hub tests run in a fresh folder of their own, the current directory for
// the test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class HubFolderTest : public ::testing::Test {
protected:
    // The test's folder becomes the current directory, so relative names such as letter.APP land
    // inside it.
    void SetUp() override {
        OldDirectory = std::filesystem::current_path();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/vornapp-hub-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Directory = pattern;
        std::filesystem::current_path(Directory);
    }
    void TearDown() override {
        // Leaves the folder before removing it, so the process never stands in a deleted
        // directory.
        std::filesystem::current_path(OldDirectory);
        std::error_code ignored;
        std::filesystem::remove_all(Directory, ignored);
    }
    std::string In(const std::string& name) const { return (Directory / name).string(); }

    std::filesystem::path OldDirectory;
    std::filesystem::path Directory;
};

// A file that cannot be opened reads as empty text.
inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes can be read back at once.
inline void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
