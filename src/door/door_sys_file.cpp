/*
 * Checks the text of a DOOR.SYS file and describes its caller. ParseDoorSys splits the text, then
 * checks port, node, minutes, graphics mode and user record in that order, and the first one that
 * fails ends the work with its reason in `problem`. OnSocket keeps its default, which puts the
 * caller on standard input and output.
 */
#include "door/door_sys_file.h"

#include <string>
#include <vector>

namespace {

// The first 31 lines hold everything vornapp reads but line 39.
constexpr int NeededLines = 31;
constexpr int FullLines = 52;

// Only `text` is folded to capitals, so `upper` must already be in them.
bool SameLetters(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c != upper[i]) return false;
    }
    return true;
}

}  // namespace

bool IsDoorSysPortLine(std::string_view line) {
    line = TrimBlanks(line);
    // At least four characters means that something follows "COM", so back() below has a character
    // to read.
    if (line.size() < 4 || !SameLetters(line.substr(0, 3), "COM")) return false;
    line.remove_prefix(3);
    if (line.back() == ':') line.remove_suffix(1);
    return AllDigits(line) && line.size() <= 3;
}

bool ParseDoorSys(std::string_view text, DoorCaller& caller, DropProblem& problem) {
    std::vector<std::string_view> lines;
    if (!SplitDropLines(text, NeededLines, FullLines, "a DOOR.SYS file has 52 lines (at least 31)", lines, problem))
        return false;
    if (!IsDoorSysPortLine(lines[0])) {
        problem = {1, "the comm port must be COM0: to COM99: (as 'COM1:'), not '" +
                          DropPrintable(TrimBlanks(lines[0])) + "'"};
        return false;
    }
    // Filled apart and copied at the end, so a refused file leaves `caller` as it was.
    DoorCaller described;
    described.Kind = DropFileKind::DoorSys;
    if (!ReadDropNumberLine(lines, 4, "the node number", DropAnyCount, described.Node, problem)) return false;
    if (!ReadDropNumberLine(lines, 19, "the minutes left", DropAnyCount, described.MinutesLeft, problem))
        return false;

    std::string_view mode = TrimBlanks(lines[19]);
    // The size is tested first because a 31-line file has no lines[38].
    bool ansiInNg = lines.size() >= 39 && SameLetters(TrimBlanks(lines[38]), "Y");
    if (SameLetters(mode, "NG") && !ansiInNg) {
        problem = {20, "graphics mode NG (no ANSI) is not supported: vornapp needs an ANSI terminal"};
        return false;
    }
    if (SameLetters(mode, "7E")) {
        problem = {20, "graphics mode 7E (seven bits) is not supported: vornapp needs an 8-bit ANSI terminal"};
        return false;
    }
    if (!SameLetters(mode, "GR") && !SameLetters(mode, "NG")) {
        problem = {20, "the graphics mode must be GR, NG or 7E, not '" + DropPrintable(mode) + "'"};
        return false;
    }
    if (!ReadDropRecordLine(lines, 26, described.Folder, problem)) return false;
    described.Name = std::string(TrimBlanks(lines[9]));
    caller = described;
    return true;
}
