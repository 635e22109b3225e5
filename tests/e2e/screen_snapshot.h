// Whole screens as the terminal shows them, for comparing one run with
// another: every cell's character and colours, and what a person would call
// stray output (escape sequences shown as text, replacement characters).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

struct ScreenCell {
    std::string Text;
    int Foreground;
    int Background;
};

struct ScreenSnapshot {
    int Columns = 0;
    int Rows = 0;
    std::vector<ScreenCell> Cells;  // row by row
    std::string Text;               // the rows joined by '\n'
};

inline ScreenSnapshot TakeSnapshot(const PtyTerminal& term) {
    ScreenSnapshot s;
    s.Columns = term.Columns();
    s.Rows = term.Rows();
    for (int r = 1; r <= s.Rows; ++r)
        for (int c = 1; c <= s.Columns; ++c) {
            PtyCell cell = term.CellAt(c, r);
            s.Cells.push_back({cell.Text, cell.Foreground, cell.Background});
        }
    s.Text = term.ScreenText();
    return s;
}

// What a comparison leaves out.
struct CompareOptions {
    int PromptRow = 0;   // the continue prompt's row: its animation may stand at any frame
    int BannerRows = 0;  // rows 1 to this: the banner, its colour chosen at random
    // Without UTF-8 a glyph may show as its line-drawing or ASCII stand-in:
    // where a glyph is expected, any character but a blank will do.
    bool StandIns = false;
};

// The continue prompt's cells on its row.
constexpr int PromptFirstColumn = 28;
constexpr int PromptLastColumn = 51;

// Empty when both show the same; else where they first differ and how, and
// how many cells differ in all.
inline std::string ScreenDifference(const ScreenSnapshot& expected, const ScreenSnapshot& actual,
                                    CompareOptions options = {}) {
    if (expected.Columns != actual.Columns || expected.Rows != actual.Rows)
        return "the sizes differ: " + std::to_string(expected.Columns) + "x" + std::to_string(expected.Rows) +
               " against " + std::to_string(actual.Columns) + "x" + std::to_string(actual.Rows);
    std::string first;
    int differing = 0;
    for (size_t i = 0; i < expected.Cells.size(); ++i) {
        const ScreenCell& e = expected.Cells[i];
        const ScreenCell& a = actual.Cells[i];
        int column = static_cast<int>(i) % expected.Columns + 1;
        int row = static_cast<int>(i) / expected.Columns + 1;
        if (row == options.PromptRow && column >= PromptFirstColumn && column <= PromptLastColumn) continue;
        bool sameForeground = e.Foreground == a.Foreground || row <= options.BannerRows;
        bool glyph = static_cast<unsigned char>(e.Text[0]) >= 0x80;
        bool sameText = e.Text == a.Text || (options.StandIns && glyph && a.Text != " ");
        if (sameText && sameForeground && e.Background == a.Background) continue;
        if (++differing > 1) continue;
        char where[160];
        std::snprintf(where, sizeof where, "column %d, row %d: expected '%s' %d on %d, shown '%s' %d on %d", column,
                      row, e.Text.c_str(), e.Foreground, e.Background, a.Text.c_str(), a.Foreground, a.Background);
        first = where;
    }
    if (differing == 0) return std::string();
    return std::to_string(differing) + " cells differ, first at " + first;
}

// What would show a person bytes that were not meant for the screen: an
// escape character, a bracketed control sequence or an OSC left as text, a
// replacement character for bytes that were not valid UTF-8.
inline std::string StrayText(const std::string& screenText) {
    static const char* const Marks[] = {"\033", "\xEF\xBF\xBD", "[0m", "[?", ";1m", "]4;", "^["};
    for (const char* mark : Marks) {
        size_t at = screenText.find(mark);
        if (at == std::string::npos) continue;
        size_t row = 1;
        for (size_t i = 0; i < at; ++i) row += screenText[i] == '\n';
        return std::string("\"") + mark + "\" shown on row " + std::to_string(row);
    }
    return std::string();
}

// What a terminal's palette was told last: xterm's OSC 4 sets a colour and
// OSC 104 gives all back; the Linux console's ESC ] P sets one, ESC ] R
// gives all back.
enum class PaletteString { None, NewColour, OwnColours };

inline PaletteString LastPaletteString(const std::string& out) {
    // One past where each last stands; npos + 1 is 0, for none.
    size_t set = std::max(out.rfind("\033]4;") + 1, out.rfind("\033]P") + 1);
    size_t reset = std::max(out.rfind("\033]104") + 1, out.rfind("\033]R") + 1);
    if (set == 0 && reset == 0) return PaletteString::None;
    return set > reset ? PaletteString::NewColour : PaletteString::OwnColours;
}

// The value last given to the terminal's palette entry (xterm's OSC 4,
// "RR/GG/BB" in hex), or empty.
inline std::string LastColourSent(const std::string& out, int index) {
    const std::string mark = "\033]4;" + std::to_string(index) + ";rgb:";
    size_t at = out.rfind(mark);
    if (at == std::string::npos || at + mark.size() + 8 > out.size()) return std::string();
    return out.substr(at + mark.size(), 8);
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Processor time the process has used so far, in milliseconds, from
// /proc/<pid>/stat (user and system time); -1 when it cannot be read.
inline long CpuMilliseconds(pid_t pid) {
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long user = -1;
    long system = -1;
    // After the name: state is field 3, utime field 14, stime field 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) user = std::stol(field);
        if (n == 15) system = std::stol(field);
    }
    if (user < 0 || system < 0) return -1;
    long ticks = sysconf(_SC_CLK_TCK);
    return (user + system) * 1000 / (ticks > 0 ? ticks : 100);
}

// How many times the process has gone to sleep and woken again (its
// voluntary context switches, from /proc/<pid>/status); -1 when it cannot
// be read. A wait that polls on a timer wakes many times a second however
// little processor time each wake-up takes.
inline long Wakeups(pid_t pid) {
    std::istringstream status(ReadWholeFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// The process's state letter (R running, S sleeping, T stopped, Z zombie),
// or 0 when it is gone.
inline char ProcessState(pid_t pid) {
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return 0;
    return stat[close + 2];
}
