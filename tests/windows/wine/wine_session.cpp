/*
 * Turns environment settings into the launch options of a Wine run, after a check that names the
 * first setting that is unusable.
 */
#include "wine_session.h"

#include <unistd.h>

#include <cstdlib>

#include "vornapp_session.h"

namespace {

// Null from getenv must not reach std::string's constructor.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string WindowsExe() { return Env("VORNAPP_WINDOWS_EXE"); }
std::string WinePath() { return Env("VORNAPP_WINE"); }

std::string WineSetupProblem() {
    // Wine reads the exe, so read permission is enough; Wine itself is executed and needs X_OK.
    if (WindowsExe().empty() || access(WindowsExe().c_str(), R_OK) != 0)
        return "VORNAPP_WINDOWS_EXE must name the built vornapp.exe (scripts/test.sh build windows sets it)";
    if (WinePath().empty() || access(WinePath().c_str(), X_OK) != 0)
        return "VORNAPP_WINE must name Wine's wine64 (scripts/test.sh build windows sets it)";
    if (Env("WINEPREFIX").empty()) return "WINEPREFIX must name the prefix made for the tests";
    return {};
}

PtyOptions WineOptions(const std::string& directory, const std::vector<std::string>& args) {
    PtyOptions o = VornappOptions(80, 25, directory);
    o.Program = WinePath();
    // The exe precedes args because Wine takes its first argument as the program to run.
    o.Args = {WindowsExe()};
    o.Args.insert(o.Args.end(), args.begin(), args.end());
    o.Env.emplace_back("WINEDEBUG", "-all");
    return o;
}

std::string WindowsPathOf(const std::string& linuxPath) {
    // Needs an absolute path: "/tmp/a" becomes "Z:\tmp\a".
    std::string path = "Z:" + linuxPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}
