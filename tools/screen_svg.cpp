#include "screen_svg.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace {

// One cell is 10 by 20 units: the 80 by 25 screen is 800 by 500, close to
// the shape of a VGA text screen on a 4:3 monitor.
constexpr int CellWidth = 10;
constexpr int CellHeight = 20;
constexpr int FontSize = 16;
constexpr int Baseline = 15;  // from the cell's top

const char* const VgaColours[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

int Colour(int pc, int fallback) { return pc >= 0 && pc < 16 ? pc : fallback; }

// The colour a shade character shows from a distance: share parts in four
// of the foreground over the background.
std::string Blend(int foreground, int background, int share) {
    auto component = [&](int colour, int shift) {
        unsigned value = 0;
        std::sscanf(VgaColours[colour] + 1, "%x", &value);
        return static_cast<int>((value >> shift) & 0xFF);
    };
    char out[8];
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        int shift = 16 - 8 * i;
        rgb[i] = (component(foreground, shift) * share + component(background, shift) * (4 - share)) / 4;
    }
    std::snprintf(out, sizeof out, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return out;
}

std::string Rect(double x, double y, double w, double h, const std::string& fill) {
    char out[160];
    std::snprintf(out, sizeof out, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"%s\"/>\n", x, y, w, h,
                  fill.c_str());
    return out;
}

// The lines of a box character, in the order up, right, down, left: 0 none,
// 1 single, 2 double.
struct BoxLines {
    char32_t Char;
    int Up, Right, Down, Left;
};

const BoxLines BoxTable[] = {
    {U'─', 0, 1, 0, 1}, {U'│', 1, 0, 1, 0}, {U'┌', 0, 1, 1, 0}, {U'┐', 0, 0, 1, 1}, {U'└', 1, 1, 0, 0},
    {U'┘', 1, 0, 0, 1}, {U'├', 1, 1, 1, 0}, {U'┤', 1, 0, 1, 1}, {U'┬', 0, 1, 1, 1}, {U'┴', 1, 1, 0, 1},
    {U'┼', 1, 1, 1, 1}, {U'═', 0, 2, 0, 2}, {U'║', 2, 0, 2, 0}, {U'╒', 0, 2, 1, 0}, {U'╓', 0, 1, 2, 0},
    {U'╔', 0, 2, 2, 0}, {U'╕', 0, 0, 1, 2}, {U'╖', 0, 0, 2, 1}, {U'╗', 0, 0, 2, 2}, {U'╘', 1, 2, 0, 0},
    {U'╙', 2, 1, 0, 0}, {U'╚', 2, 2, 0, 0}, {U'╛', 1, 0, 0, 2}, {U'╜', 2, 0, 0, 1}, {U'╝', 2, 0, 0, 2},
    {U'╞', 1, 2, 1, 0}, {U'╟', 2, 1, 2, 0}, {U'╠', 2, 2, 2, 0}, {U'╡', 1, 0, 1, 2}, {U'╢', 2, 0, 2, 1},
    {U'╣', 2, 0, 2, 2}, {U'╤', 0, 2, 1, 2}, {U'╥', 0, 1, 2, 1}, {U'╦', 0, 2, 2, 2}, {U'╧', 1, 2, 0, 2},
    {U'╨', 2, 1, 0, 1}, {U'╩', 2, 2, 0, 2}, {U'╪', 1, 2, 1, 2}, {U'╫', 2, 1, 2, 1}, {U'╬', 2, 2, 2, 2},
};

const BoxLines* FindBox(char32_t c) {
    for (const BoxLines& b : BoxTable)
        if (b.Char == c) return &b;
    return nullptr;
}

// Draws a box character's lines. Every line runs from the cell's edge
// towards its centre; a double line is two thinner lines either side of
// the centre line. How far each goes past the centre decides the joins, so
// that corners, tees and crossings of single and double lines show as they
// do in the VGA font.
std::string BoxShapes(const BoxLines& b, double x0, double y0, const std::string& fill) {
    constexpr double Single = 2;  // thickness of a single line
    constexpr double Thin = 1.5;  // thickness of each line of a double
    constexpr double Gap = 3;     // distance of a double's lines from the centre
    constexpr double Inner = Gap - Thin / 2, Outer = Gap + Thin / 2;
    // Up, right, down, left, clockwise: d + 1 and d + 3 are d's sides.
    const int weight[4] = {b.Up, b.Right, b.Down, b.Left};
    const int unitX[4] = {0, 1, 0, -1}, unitY[4] = {-1, 0, 1, 0};
    const double cx = x0 + CellWidth / 2.0, cy = y0 + CellHeight / 2.0;
    std::string out;

    // A line in direction d, offset towards side s by the given distance,
    // from `from` past the centre (negative: beyond it) to the cell's edge.
    auto line = [&](int d, int s, double offset, double from, double thick) {
        double half = unitX[d] != 0 ? CellWidth / 2.0 : CellHeight / 2.0;
        double ox = unitX[s] * offset, oy = unitY[s] * offset;
        double ax = cx + unitX[d] * from + ox, ay = cy + unitY[d] * from + oy;
        double bx = cx + unitX[d] * half + ox, by = cy + unitY[d] * half + oy;
        double left = std::min(ax, bx), top = std::min(ay, by);
        double width = std::max(ax, bx) - left, height = std::max(ay, by) - top;
        if (unitX[d] != 0) {
            top -= thick / 2;
            height = thick;
        } else {
            left -= thick / 2;
            width = thick;
        }
        out += Rect(left, top, width, height, fill);
    };

    for (int d = 0; d < 4; ++d) {
        const int sideA = (d + 1) % 4, sideB = (d + 3) % 4, opposite = (d + 2) % 4;
        if (weight[d] == 1) {
            double from = -Single / 2;  // through the centre: joins any single line
            if (weight[opposite] == 0) {
                bool bothDouble = weight[sideA] == 2 && weight[sideB] == 2;
                bool oneDouble = weight[sideA] == 2 || weight[sideB] == 2;
                if (bothDouble) from = Inner;        // a tee into a double line: to its near line
                else if (oneDouble) from = -Outer;  // a corner: to the double's far line
            }
            line(d, sideA, 0, from, Single);
        } else if (weight[d] == 2) {
            for (int side : {sideA, sideB}) {
                const int other = side == sideA ? sideB : sideA;
                double from = -Outer;  // runs on to meet the line round the corner
                if (weight[side] == 2) from = Inner;  // leaves room for the crossing double
                else if (weight[side] == 1 || weight[other] == 1) from = -Single / 2;
                line(d, side, Gap, from, Thin);
            }
        }
    }
    return out;
}

// The block and shade characters as shapes; empty when c is not one.
std::string BlockShapes(char32_t c, double x, double y, int foreground, int background) {
    const std::string fg = VgaColours[foreground];
    constexpr double W = CellWidth, H = CellHeight;
    switch (c) {
        case U'█': return Rect(x, y, W, H, fg);
        case U'▀': return Rect(x, y, W, H / 2, fg);
        case U'▄': return Rect(x, y + H / 2, W, H / 2, fg);
        case U'▌': return Rect(x, y, W / 2, H, fg);
        case U'▐': return Rect(x + W / 2, y, W / 2, H, fg);
        case U'░': return Rect(x, y, W, H, Blend(foreground, background, 1));
        case U'▒': return Rect(x, y, W, H, Blend(foreground, background, 2));
        case U'▓': return Rect(x, y, W, H, Blend(foreground, background, 3));
        default: return {};
    }
}

void AppendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
}

}  // namespace

std::string ScreenSvg(const PtyTerminal& term) {
    const int columns = term.Columns(), rows = term.Rows();
    std::string backgrounds, shapes, texts;

    for (int row = 1; row <= rows; ++row) {
        const int y = (row - 1) * CellHeight;
        // Backgrounds as runs of one colour.
        int runStart = 1, runColour = -1;
        auto endRun = [&](int end) {
            if (runColour > 0)
                backgrounds += Rect((runStart - 1) * CellWidth, y, (end - runStart) * CellWidth, CellHeight,
                                    VgaColours[runColour]);
        };
        // Characters as runs of one foreground, each character placed at the
        // left edge of its own cell, so that the font's advance (a little
        // under a cell at this size) never adds up along a row.
        std::string runText, runX;
        int textColour = -1;
        auto endText = [&] {
            if (!runText.empty()) {
                char head[96];
                std::snprintf(head, sizeof head, "<text y=\"%d\" fill=\"%s\" x=\"", y + Baseline,
                              VgaColours[textColour]);
                texts += head;
                texts += runX;
                texts += "\">";
                texts += runText;
                texts += "</text>\n";
            }
            runText.clear();
            runX.clear();
        };

        for (int column = 1; column <= columns; ++column) {
            PtyCell cell = term.CellAt(column, row);
            int fg = Colour(cell.Foreground, 7), bg = Colour(cell.Background, 0);
            if (bg != runColour) {
                endRun(column);
                runStart = column;
                runColour = bg;
            }
            const int x = (column - 1) * CellWidth;
            std::string shape = BlockShapes(cell.Char, x, y, fg, bg);
            if (const BoxLines* box = FindBox(cell.Char)) shape = BoxShapes(*box, x, y, VgaColours[fg]);
            if (!shape.empty() || cell.Char == U' ' || cell.Char == 0) {
                shapes += shape;
                endText();
                continue;
            }
            if (fg != textColour) {
                endText();
                textColour = fg;
            }
            if (!runX.empty()) runX += ' ';
            runX += std::to_string(x);
            AppendEscaped(runText, cell.Text);
        }
        endRun(columns + 1);
        endText();
    }

    char head[512];
    std::snprintf(head, sizeof head,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
                  "<rect width=\"100%%\" height=\"100%%\" fill=\"%s\"/>\n"
                  "<g shape-rendering=\"crispEdges\">\n",
                  columns * CellWidth, rows * CellHeight, columns * CellWidth, rows * CellHeight, VgaColours[0]);
    std::string svg = head;
    svg += backgrounds;
    svg += shapes;
    svg += "</g>\n<g font-family=\"'DejaVu Sans Mono', 'Cascadia Mono', Consolas, Menlo, monospace\" font-size=\"";
    svg += std::to_string(FontSize);
    svg += "\" xml:space=\"preserve\">\n";
    svg += texts;
    svg += "</g>\n</svg>\n";
    return svg;
}
