// Save tests run in a fresh temporary directory of their own, which becomes
// the current directory for the test and is removed afterwards.
#pragma once

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "screens/save_command.h"
#include "console_fixture.h"

class SaveTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        OldDirectory = std::filesystem::current_path();
#ifdef _WIN32
        // A fresh directory under the temporary one, named by a counter.
        static unsigned made = 0;
        const auto base = std::filesystem::temp_directory_path();
        do Directory = base / ("vornapp-save-" + std::to_string(++made));
        while (!std::filesystem::create_directory(Directory));
#else
        char pattern[] = "/tmp/vornapp-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Directory = pattern;
#endif
        std::filesystem::current_path(Directory);
    }
    void TearDown() override {
        std::filesystem::current_path(OldDirectory);
        std::error_code ignored;
#ifndef _WIN32
        // Give back write permission that a test took away, so the tree can go.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Directory, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) chmod(entry.path().c_str(), 0755);
        chmod(Directory.c_str(), 0755);
#endif
        std::filesystem::remove_all(Directory, ignored);
    }

    std::filesystem::path OldDirectory;
    std::filesystem::path Directory;
};

inline bool FileExists(const std::string& name) {
#ifdef _WIN32
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
#else
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
#endif
}

inline std::string ReadWholeFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The file's lines: split at CR LF; the last piece is what follows the last CR LF.
inline std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    lines.push_back(bytes.substr(start));
    return lines;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) bytes += "\r\n";
        bytes += lines[i];
    }
    return bytes;
}

// Runs a whole save with a key for each of its two prompts.
inline void SaveWithKeys() {
    HeadlessType("\r\r");
    SaveApplication();
}
