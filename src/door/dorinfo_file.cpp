#include "door/dorinfo_file.h"

#include <string>
#include <vector>

#include "door/door_sys_file.h"

namespace {

constexpr int NeededLines = 12;
constexpr int FullLines = 13;

}  // namespace

bool ParseDorinfo(std::string_view text, DoorCaller& caller, DropProblem& problem) {
    std::vector<std::string_view> lines;
    if (!SplitDropLines(text, NeededLines, FullLines, "a DORINFO1.DEF file has 13 lines (at least 12)", lines,
                        problem))
        return false;
    std::string_view port = TrimBlanks(lines[3]);
    if (!IsDoorSysPortLine(port) && !AllDigits(port)) {
        problem = {4, "the comm port must be COM1 to COM99, or 0 at the console, not '" + DropPrintable(port) + "'"};
        return false;
    }
    DoorCaller described;
    described.Kind = DropFileKind::Dorinfo;
    long emulation = 0;
    if (!ReadDropNumberLine(lines, 10, "the emulation", 2, emulation, problem)) return false;
    if (emulation == 0) {
        problem = {10, "emulation 0 (plain text) is not supported: vornapp needs an ANSI terminal"};
        return false;
    }
    if (!ReadDropNumberLine(lines, 12, "the minutes left", DropAnyCount, described.MinutesLeft, problem))
        return false;
    described.Folder = DorinfoFolderName(TrimBlanks(lines[6]), TrimBlanks(lines[7]));
    described.Name = std::string(TrimBlanks(lines[6]));
    if (!TrimBlanks(lines[7]).empty()) described.Name.append(1, ' ').append(TrimBlanks(lines[7]));
    if (described.Folder.empty()) {
        std::string name = std::string(TrimBlanks(lines[6]));
        if (!TrimBlanks(lines[7]).empty()) {
            name += ' ';
            name.append(TrimBlanks(lines[7]));
        }
        problem = {7, name.empty() ? std::string("the caller's name is missing (lines 7 and 8 are empty)")
                                   : "the caller's name '" + DropPrintable(name) +
                                         "' has no letter or digit to name his folder by"};
        return false;
    }
    caller = described;
    return true;
}
