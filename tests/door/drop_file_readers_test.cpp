// The DOOR.SYS and DORINFO1.DEF readers on their text, and a caller's name
// made safe as a folder: the same on every platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/door_caller.h"
#include "door/door_sys_file.h"
#include "door/dorinfo_file.h"

namespace {

std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// A DOOR.SYS file's 52 lines with the used ones given. (One-letter lines are
// assigned as characters: GCC 12 at -O3 reports a false overlap, -Wrestrict,
// GCC bug 105329, for one-letter string literals.)
std::vector<std::string> DoorSysLines() {
    std::vector<std::string> lines(52, "0");
    lines[0] = "COM1:";
    lines[3] = '2';           // node
    lines[9] = "Alex Sampleton";
    lines[18] = "37";         // minutes left
    lines[19] = "GR";
    lines[25] = "42";         // record
    lines[38] = 'N';
    return lines;
}

std::string DoorSysWith(int line, const std::string& value) {
    std::vector<std::string> lines = DoorSysLines();
    lines[static_cast<size_t>(line - 1)] = value;
    return Join(lines);
}

std::vector<std::string> Head(std::vector<std::string> lines, size_t count) {
    lines.resize(count);
    return lines;
}

std::vector<std::string> DorinfoLines() {
    return {"Vorn BBS", "Sam", "Sysop", "COM1", "38400 BAUD,N,8,1", "0", "ALEX", "SAMPLETON", "Springfield",
            "1", "30", "37", "0"};
}

std::string DorinfoWith(int line, const std::string& value) {
    std::vector<std::string> lines = DorinfoLines();
    lines[static_cast<size_t>(line - 1)] = value;
    return Join(lines);
}

}  // namespace

TEST(DropFileReaders, DoorSysLinesAreChecked) {
    const struct {
        std::string Text;
        int Line;
        const char* Says;  // nullptr: accepted
    } cases[] = {
        {Join(DoorSysLines()), 0, nullptr},
        {Join(DoorSysLines(), "\n"), 0, nullptr},
        {DoorSysWith(1, "COM0:"), 0, nullptr},
        {DoorSysWith(1, "com2"), 0, nullptr},
        {DoorSysWith(20, "NG"), 20, "graphics mode NG (no ANSI) is not supported"},
        {DoorSysWith(20, "7E"), 20, "graphics mode 7E (seven bits) is not supported"},
        {DoorSysWith(20, "RIP"), 20, "the graphics mode must be GR, NG or 7E, not 'RIP'"},
        {DoorSysWith(1, "LPT1"), 1, "the comm port must be COM0: to COM99:"},
        {DoorSysWith(4, "one"), 4, "the node number must be a number, not 'one'"},
        {DoorSysWith(19, "-5"), 19, "the minutes left must be a number, not '-5'"},
        {DoorSysWith(26, "../42"), 26, "the user record number must be a plain number, not '../42'"},
        {DoorSysWith(26, ""), 26, "the user record number is missing"},
        {DoorSysWith(10, "Al\x1b[2Jex"), 10, "control character (byte 27)"},
        {Join(Head(DoorSysLines(), 20)), 21,
         "the file ends after line 20; a DOOR.SYS file has 52 lines (at least 31)"},
    };
    for (const auto& c : cases) {
        DoorCaller caller;
        DropProblem problem;
        bool read = ParseDoorSys(c.Text, caller, problem);
        if (c.Says == nullptr) {
            EXPECT_TRUE(read) << problem.What;
            EXPECT_EQ(caller.Folder, "42");
            EXPECT_EQ(caller.MinutesLeft, 37);
            EXPECT_EQ(caller.Node, 2);
            EXPECT_FALSE(caller.OnSocket);
            continue;
        }
        EXPECT_FALSE(read) << c.Says;
        EXPECT_EQ(problem.Line, c.Line) << c.Says;
        EXPECT_NE(problem.What.find(c.Says), std::string::npos) << problem.What;
    }
    // NG with "ANSI in NG mode" (line 39) is an ANSI caller; the 31 lines of
    // the older format are enough.
    std::vector<std::string> lines = DoorSysLines();
    lines[19] = "NG";
    lines[38] = 'Y';
    DoorCaller caller;
    DropProblem problem;
    EXPECT_TRUE(ParseDoorSys(Join(lines), caller, problem)) << problem.What;
    lines = DoorSysLines();
    lines.resize(31);
    EXPECT_TRUE(ParseDoorSys(Join(lines), caller, problem)) << problem.What;
}

TEST(DropFileReaders, DorinfoLinesAreCheckedAndTheNameNamesTheFolder) {
    const struct {
        std::string Text;
        int Line;
        const char* Says;  // for a refusal; else the folder
        bool Accepted;
    } cases[] = {
        {Join(DorinfoLines()), 0, "ALEX_SAMPLETON.caller", true},
        {Join(Head(DorinfoLines(), 12), "\n"), 0,
         "ALEX_SAMPLETON.caller", true},
        {DorinfoWith(8, ""), 0, "ALEX.caller", true},
        {DorinfoWith(8, "alex"), 0, "ALEX.caller", true},  // a host that writes the one name twice
        {DorinfoWith(7, "J\x81rgen"), 0, "J_rgen_SAMPLETON.caller", true},
        {DorinfoWith(7, "../../etc"), 0, "etc_SAMPLETON.caller", true},
        {DorinfoWith(4, "0"), 0, "ALEX_SAMPLETON.caller", true},
        {DorinfoWith(10, "2"), 0, "ALEX_SAMPLETON.caller", true},
        {DorinfoWith(10, "0"), 10, "emulation 0 (plain text) is not supported", false},
        {DorinfoWith(10, "3"), 10, "the emulation is out of range", false},
        {DorinfoWith(12, "-1"), 12, "the minutes left must be a number, not '-1'", false},
        {DorinfoWith(4, "LPT1"), 4, "the comm port must be COM1 to COM99, or 0", false},
        {DorinfoWith(7, ""), 0, "SAMPLETON.caller", true},
        // Named like a record number's folder, or like another folder of
        // the working directory: a folder of his own all the same.
        {[] {
             std::vector<std::string> l = DorinfoLines();
             l[6] = "12";
             l[7] = "";
             return Join(l);
         }(),
         0, "12.caller", true},
        {[] {
             std::vector<std::string> l = DorinfoLines();
             l[6] = "inbound";
             l[7] = "";
             return Join(l);
         }(),
         0, "inbound.caller", true},
        {[] {
             std::vector<std::string> l = DorinfoLines();
             l[6] = l[7] = ' ';
             return Join(l);
         }(),
         7, "the caller's name is missing (lines 7 and 8 are empty)", false},
        {[] {
             std::vector<std::string> l = DorinfoLines();
             l[6] = "...";
             l[7] = "";
             return Join(l);
         }(),
         7, "the caller's name '...' has no letter or digit", false},
        {Join(Head(DorinfoLines(), 9)), 10,
         "the file ends after line 9; a DORINFO1.DEF file has 13 lines (at least 12)", false},
    };
    for (const auto& c : cases) {
        DoorCaller caller;
        DropProblem problem;
        bool read = ParseDorinfo(c.Text, caller, problem);
        EXPECT_EQ(read, c.Accepted) << c.Says << ": " << problem.What;
        if (c.Accepted) {
            EXPECT_EQ(caller.Folder, c.Says);
            EXPECT_EQ(caller.MinutesLeft, 37);
            continue;
        }
        EXPECT_EQ(problem.Line, c.Line) << c.Says;
        EXPECT_NE(problem.What.find(c.Says), std::string::npos) << problem.What;
    }
}

TEST(DropFileReaders, NamesAreMadeSafeAsFolders) {
    const struct {
        const char* First;
        const char* Last;
        const char* Folder;
    } cases[] = {
        {"Alex", "Sampleton", "Alex_Sampleton"},
        {"  Mary Ann ", "O'Brien", "Mary_Ann_O_Brien"},
        {"alexs", "alexs", "alexs"},
        {"Alex", "ALEX", "Alex"},
        {"..", "..", ""},
        {"/etc/passwd", "", "etc_passwd"},
        {"Con", "", "Con_"},
        {"com1", "", "com1_"},
        {"COM10", "", "COM10"},
        {"A\\B:C*D?", "", "A_B_C_D"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSTUVWXYZ_ABCDEFGHIJKLM"},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeFolderName(c.First, c.Last), c.Folder) << c.First << " " << c.Last;
}

