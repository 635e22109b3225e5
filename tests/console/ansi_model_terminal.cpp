#include "ansi_model_terminal.h"

#include <cstdio>
#include <cstdlib>

namespace {

int PcColour(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

void Problem(ModelTerminal& t, const std::string& what) { t.Problems.push_back(what); }

// What an erased cell holds: a blank in the current background.
Cell Erased(const ModelTerminal& t) { return Cell{' ', static_cast<uint8_t>(0x07 | (ModelAttr(t) & 0x70))}; }

void Erase(ModelTerminal& t, int fromColumn, int fromRow, int toColumn, int toRow) {
    for (int r = fromRow; r <= toRow; ++r)
        for (int c = (r == fromRow ? fromColumn : 1); c <= (r == toRow ? toColumn : ScreenColumns); ++c)
            t.Cells[r - 1][c - 1] = Erased(t);
}

// The last row a write can reach.
int LastRow(const ModelTerminal& t) {
    int rows = ModelRows(t);
    return rows < 1 ? 1 : rows > ScreenRows ? ScreenRows : rows;
}

void ScrollUp(ModelTerminal& t) {
    int last = LastRow(t);
    for (int row = 1; row < last; ++row)
        for (int column = 0; column < ScreenColumns; ++column) t.Cells[row - 1][column] = t.Cells[row][column];
    for (int column = 0; column < ScreenColumns; ++column) t.Cells[last - 1][column] = Erased(t);
    ++t.Scrolls;
}

void LineFeed(ModelTerminal& t) {
    if (t.Row == LastRow(t))
        ScrollUp(t);
    else
        ++t.Row;
}

void Print(ModelTerminal& t, uint8_t byte) {
    if (t.WrapPending) {
        t.WrapPending = false;
        t.Column = 1;
        LineFeed(t);
    }
    t.Cells[t.Row - 1][t.Column - 1] = Cell{byte, ModelAttr(t)};
    if (t.Column < ScreenColumns) {
        ++t.Column;
    } else if (t.Wrap == WrapRule::AtNextChar) {
        t.WrapPending = true;
    } else {
        t.Column = 1;
        LineFeed(t);
    }
}

std::vector<int> Parameters(const std::string& text, bool& ok) {
    std::vector<int> values;
    int value = -1;
    ok = true;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 9999) ok = false;
        } else if (c == ';') {
            values.push_back(value);
            value = -1;
        } else {
            ok = false;
        }
    }
    values.push_back(value);
    return values;
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void Control(ModelTerminal& t, const std::string& sequence) {
    std::string params = sequence.substr(0, sequence.size() - 1);
    char final = sequence.back();
    if (params == "?25" && (final == 'h' || final == 'l')) {
        t.CursorVisible = final == 'h';
        return;
    }
    if (t.Cterm && final == '~' && !params.empty() && params.back() == '$') {
        // DECSSDT: the status line's type; the screen keeps what it shows.
        t.StatusTypes.push_back(params + final);
        int type = params.size() == 1 ? 1 : std::atoi(params.c_str());
        if (type >= 0 && type <= 2) t.StatusType = type;
        t.Row = Clamp(t.Row, 1, LastRow(t));
        return;
    }
    if (!params.empty() && (params[0] == '?' || params[0] == '=' || params[0] == '>')) {
        Problem(t, "CSI " + sequence);  // a private sequence the terminal ignores
        return;
    }
    bool ok = true;
    std::vector<int> p = Parameters(params, ok);
    if (!ok) {
        Problem(t, "CSI " + sequence);
        return;
    }
    auto arg = [&p](size_t i, int fallback) { return i < p.size() && p[i] >= 0 ? p[i] : fallback; };
    if (final != 'm') t.WrapPending = false;
    switch (final) {
        case 'H':
        case 'f':
            if (p.size() > 2) Problem(t, "CSI " + sequence);
            if (p.size() == 2 && p[0] < 0) Problem(t, "CUP without a row: CSI " + sequence);
            t.Row = Clamp(arg(0, 1), 1, LastRow(t));
            t.Column = Clamp(arg(1, 1), 1, ScreenColumns);
            return;
        case 'A': t.Row = Clamp(t.Row - arg(0, 1), 1, LastRow(t)); return;
        case 'B': t.Row = Clamp(t.Row + arg(0, 1), 1, LastRow(t)); return;
        case 'C': t.Column = Clamp(t.Column + arg(0, 1), 1, ScreenColumns); return;
        case 'D': t.Column = Clamp(t.Column - arg(0, 1), 1, ScreenColumns); return;
        case 'J':
            switch (arg(0, 0)) {
                case 0: Erase(t, t.Column, t.Row, ScreenColumns, LastRow(t)); break;
                case 1: Erase(t, 1, 1, t.Column, t.Row); break;
                default:
                    Erase(t, 1, 1, ScreenColumns, ScreenRows);
                    if (t.ClearHomes) t.Row = t.Column = 1;
                    break;
            }
            if (arg(0, 0) != 2) Problem(t, "CSI " + sequence);
            return;
        case 'K':
            switch (arg(0, 0)) {
                case 0: Erase(t, t.Column, t.Row, ScreenColumns, t.Row); break;
                case 1: Erase(t, 1, t.Row, t.Column, t.Row); break;
                default: Erase(t, 1, t.Row, ScreenColumns, t.Row); break;
            }
            if (arg(0, 0) != 0) Problem(t, "CSI " + sequence);
            return;
        case 'm':
            for (size_t i = 0; i < p.size(); ++i) {
                int v = p[i] < 0 ? 0 : p[i];
                if (v == 0) {
                    t.Fg = 7;
                    t.Bg = 0;
                    t.Bold = t.Blink = t.Reverse = false;
                } else if (v == 1) {
                    t.Bold = true;
                } else if (v == 5) {
                    t.Blink = true;
                } else if (v == 7) {
                    t.Reverse = true;
                } else if (v == 22) {
                    t.Bold = false;
                    Problem(t, "SGR 22");
                } else if (v == 27) {
                    t.Reverse = false;
                    Problem(t, "SGR 27");
                } else if (v >= 30 && v <= 37) {
                    t.Fg = static_cast<uint8_t>(PcColour(v - 30));
                } else if (v >= 40 && v <= 47) {
                    t.Bg = static_cast<uint8_t>(PcColour(v - 40));
                } else {
                    Problem(t, "SGR " + std::to_string(v));
                }
            }
            return;
        case 's':
            t.SavedColumn = t.Column;
            t.SavedRow = t.Row;
            Problem(t, "CSI s");
            return;
        case 'u':
            t.Column = t.SavedColumn;
            t.Row = t.SavedRow;
            Problem(t, "CSI u");
            return;
        case 'c':
            ++t.Queries;  // the link asks once what the terminal is
            if (t.Cterm) t.Replies += "\033[=67;84;101;114;109;1;316c";
            return;
        case 'n':
            if (arg(0, 0) != 6) Problem(t, "CSI " + sequence);
            if (t.AnswersPosition) {
                // The rows past the modelled 25 are only in the answer.
                int row = t.Row == LastRow(t) && ModelRows(t) > ScreenRows ? ModelRows(t) : t.Row;
                t.Replies += "\033[" + std::to_string(row) + ";" + std::to_string(t.Column) + "R";
            }
            return;
        case 'S':
            if (!t.ScrollUpCommand) {
                Problem(t, "CSI " + sequence);
                return;
            }
            for (int n = Clamp(arg(0, 1), 1, ScreenRows); n > 0; --n) {
                int last = LastRow(t);
                for (int row = 1; row < last; ++row)
                    for (int column = 0; column < ScreenColumns; ++column)
                        t.Cells[row - 1][column] = t.Cells[row][column];
                for (int column = 0; column < ScreenColumns; ++column) t.Cells[last - 1][column] = Erased(t);
            }
            return;
        default: Problem(t, "CSI " + sequence);
    }
}

void ResetPalette(ModelTerminal& t) {
    for (auto& entry : t.PaletteRgb) entry[0] = entry[1] = entry[2] = -1;
}

int HexValue(const std::string& text, bool& ok) {
    if (text.size() != 2) ok = false;
    int value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) ok = false;
        value = value * 16 + (digit < 0 ? 0 : digit);
    }
    return value;
}

// OSC 4;n;rgb:rr/gg/bb[;n;rgb:...] and OSC 104.
void OperatingSystemCommand(ModelTerminal& t, const std::string& text) {
    t.Oscs.push_back(text);
    if (text == "104") {
        ResetPalette(t);
        return;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == ';') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    bool ok = parts.size() >= 3 && parts.size() % 2 == 1 && parts[0] == "4";
    for (size_t i = 1; ok && i + 1 < parts.size(); i += 2) {
        int index = std::atoi(parts[i].c_str());
        const std::string& colour = parts[i + 1];
        if (index < 0 || index > 15 || colour.size() != 12 || colour.compare(0, 4, "rgb:") != 0 || colour[6] != '/' ||
            colour[9] != '/') {
            ok = false;
            break;
        }
        t.PaletteRgb[index][0] = HexValue(colour.substr(4, 2), ok);
        t.PaletteRgb[index][1] = HexValue(colour.substr(7, 2), ok);
        t.PaletteRgb[index][2] = HexValue(colour.substr(10, 2), ok);
    }
    if (!ok) Problem(t, "OSC " + text);
}

// DECRQSS on a CTerm: the status line's type and the emulated speed.
void DeviceControl(ModelTerminal& t, const std::string& text) {
    if (!t.Cterm) {
        Problem(t, "DCS " + text);
        return;
    }
    if (text == "$q$~")
        t.Replies += "\033P1$r" + std::to_string(t.StatusType) + "$~\033\\";
    else if (text == "$q*r")
        t.Replies += "\033P1$r;" + std::to_string(t.SpeedIndex) + "*r\033\\";
    else
        t.Replies += "\033P0$r\033\\";
}

}  // namespace

int ModelRows(const ModelTerminal& t) { return t.WindowRows - (t.StatusType != 0 ? 1 : 0); }

int ModelPaletteColour(const ModelTerminal& t, int index) {
    const int* rgb = t.PaletteRgb[index];
    if (rgb[0] < 0) return -1;
    return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
}

uint8_t ModelAttr(const ModelTerminal& t) {
    int fg = t.Fg, bg = t.Bg;
    if (t.Reverse) std::swap(fg, bg);
    return static_cast<uint8_t>((fg | (t.Bold ? 8 : 0)) | (bg << 4) | (t.Blink ? 0x80 : 0));
}

void ModelReset(ModelTerminal& t, WrapRule wrap, uint8_t fillChar, uint8_t fillAttr) {
    t = ModelTerminal{};
    t.Wrap = wrap;
    ResetPalette(t);
    for (auto& row : t.Cells)
        for (Cell& cell : row) cell = Cell{fillChar, fillAttr};
}

void ModelFeed(ModelTerminal& t, std::string_view bytes) {
    enum { Text, Escape, Csi, Osc, OscEscape, Music, Dcs, DcsEscape };
    for (char c : bytes) {
        auto byte = static_cast<uint8_t>(c);
        switch (t.Phase) {
            case Text:
                if (byte == 0x1B) {
                    t.Phase = Escape;
                } else if (byte == '\r') {
                    t.Column = 1;
                    t.WrapPending = false;
                } else if (byte == '\n') {
                    t.WrapPending = false;
                    LineFeed(t);
                } else if (byte == '\b') {
                    t.WrapPending = false;
                    if (t.Column > 1) --t.Column;
                } else if (byte == 0 || byte == 7 || byte == 9 || byte == 0x0B || byte == 0x0C || byte == 0x0E ||
                           byte == 0x0F || byte == 0x7F) {
                    char name[32];
                    std::snprintf(name, sizeof name, "control byte %d", byte);
                    Problem(t, name);
                } else if (byte < 0x20 && !t.ControlGlyphs) {
                    // A VT shows nothing for it.
                } else {
                    Print(t, byte);
                }
                break;
            case Escape:
                if (byte == '[') {
                    t.Phase = Csi;
                    t.Sequence.clear();
                } else if (byte == ']') {
                    t.Phase = Osc;
                    t.Sequence.clear();
                } else if (byte == 'P') {
                    t.Phase = Dcs;
                    t.Sequence.clear();
                } else {
                    Problem(t, std::string("ESC ") + static_cast<char>(byte));
                    t.Phase = Text;
                }
                break;
            case Csi:
                if (byte == '|' && t.Sequence.empty()) {
                    t.Phase = Music;
                    break;
                }
                t.Sequence += static_cast<char>(byte);
                if (byte >= 0x40 && byte <= 0x7E) {
                    Control(t, t.Sequence);
                    t.Phase = Text;
                } else if (byte < 0x20 || byte > 0x3F || t.Sequence.size() > 32) {
                    Problem(t, "broken CSI " + t.Sequence);
                    t.Phase = Text;
                }
                break;
            case Music:
                if (byte == 0x0E) {
                    t.Music.push_back(t.Sequence);
                    t.Phase = Text;
                } else {
                    t.Sequence += static_cast<char>(byte);
                }
                break;
            case Osc:
                if (byte == 0x1B) {
                    t.Phase = OscEscape;
                } else if (byte == 7) {
                    Problem(t, "OSC ended by BEL: " + t.Sequence);
                    OperatingSystemCommand(t, t.Sequence);
                    t.Phase = Text;
                } else {
                    t.Sequence += static_cast<char>(byte);
                }
                break;
            case Dcs:
                if (byte == 0x1B)
                    t.Phase = DcsEscape;
                else
                    t.Sequence += static_cast<char>(byte);
                break;
            case DcsEscape:
                if (byte == '\\')
                    DeviceControl(t, t.Sequence);
                else
                    Problem(t, "DCS without ST: " + t.Sequence);
                t.Phase = Text;
                break;
            case OscEscape:
                if (byte == '\\') {
                    OperatingSystemCommand(t, t.Sequence);
                } else {
                    Problem(t, "OSC without ST: " + t.Sequence);
                }
                t.Phase = Text;
                break;
        }
    }
}
