// A scratch folder of its own for each netmail test (an outbound or an
// inbound), with the .bsy wait set for the test and given back after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "netmail/netmail_clock.h"
#include "netmail/outbound.h"

// Each test gets an empty folder, so a test can compare Names() with the full set it expects and
// any file left behind shows up.
class NetmailFolderTest : public ::testing::Test {
protected:
    explicit NetmailFolderTest(int busyWaitMs) : busyWaitMs_(busyWaitMs) {}
    void SetUp() override {
        static unsigned made = 0;
        const auto base = std::filesystem::temp_directory_path();
        // create_directory returns false for a folder that already exists, so the counter moves on
        // until a new one is made; the process number keeps test programs running side by side
        // apart.
        do Folder = base / ("vornapp-netmail-" + std::to_string(NetmailProcessId()) + "-" + std::to_string(++made));
        while (!std::filesystem::create_directory(Folder));
        OutboundBusyWaitMs = busyWaitMs_;
    }
    void TearDown() override {
        // A fixed value, not the one found in SetUp: a test may change the wait itself and need
        // not put it back.
        OutboundBusyWaitMs = 5000;
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
    std::string In(const std::string& name) const { return (Folder / name).string(); }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::filesystem::path Folder;

private:
    int busyWaitMs_;
};

// A file that cannot be opened reads as an empty string, with no error.
inline std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
