// What the ANSI-BBS link sends in the typical run: the program run
// in-process on the headless console, a key at a time, every frame it shows
// handed to the link's writer. Bytes per typed letter, per bar move in the
// main menu, per fade (CTerm's palette changes, and the cells drawn darker
// for other terminals), and the whole run with and without its fades. Bytes
// are counted before telnet doubles any 255 (the writer sends none).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../tests/console/ansi_typical_run.h"
#include "console/ansi/ansi_writer.h"
#include "console/colour_quantise.h"
#include "figures.h"
#include "statistics.h"

namespace {

enum class FadeWay { CtermPalette, DarkerColours };

struct LinkFigures {
    bool Ok = false;
    std::string Why;
    std::vector<double> LetterBytes, BarMoveBytes, FadeBytes;
    double TotalBytes = 0, FadeTotal = 0;
    int Frames = 0;
    std::string OneLetter, OneBarMove;  // the bytes of one of each, to show
};

std::string Escaped(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b == 0x1B) {
            text += "\\e";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

LinkFigures Measure(FadeWay way) {
    LinkFigures f;
    AnsiTerminalState shown;
    DacEntry sent[16];
    bool sentKnown = false;
    bool lastDefault = true;
    double fadeBytes = 0;
    bool inFade = false;
    std::map<int, double> perKey;      // bytes shown after each key, before the next
    std::map<int, std::string> perKeyBytes;
    TypicalRunDriver driver;
    driver.OnPresent = [&] {
        ++f.Frames;
        std::string paletteBytes, bytes;
        bool isDefault = IsDefaultTextPalette(Palette);
        TextColourMap look = IdentityColourMap();
        if (way == FadeWay::CtermPalette)
            AnsiPaletteUpdateInUse(sent, sentKnown, Palette, AnsiColoursInUse(VideoMemory), paletteBytes);
        else if (!isDefault)
            look = FadedTextColours(Palette, FadeDepth::TextColours);
        AnsiUpdate(shown, VideoMemory, CursorColumn(), CursorRow(), look, bytes);
        // A fade: the frames with the palette darkened, and the palette put
        // back after it; what the frame that puts it back draws belongs to
        // the screen that follows.
        double fadeHere = 0, otherHere = static_cast<double>(bytes.size());
        if (!isDefault) {
            fadeHere = static_cast<double>(paletteBytes.size() + bytes.size());
            otherHere = 0;
        } else if (!lastDefault) {
            fadeHere = static_cast<double>(paletteBytes.size());
        } else {
            otherHere += static_cast<double>(paletteBytes.size());  // the palette sent at the start
        }
        if (!isDefault || !lastDefault) {
            fadeBytes += fadeHere;
            inFade = true;
        }
        if (isDefault && inFade) {
            f.FadeBytes.push_back(fadeBytes);
            fadeBytes = 0;
            inFade = false;
        }
        lastDefault = isDefault;
        f.FadeTotal += fadeHere;
        f.TotalBytes += fadeHere + otherHere;
        if (otherHere > 0) {
            perKey[driver.CurrentKey] += otherHere;
            perKeyBytes[driver.CurrentKey] += bytes;
        }
    };
    f.Ok = RunTypicalRun(driver, f.Why);
    if (inFade) f.FadeBytes.push_back(fadeBytes);
    if (way == FadeWay::CtermPalette) f.TotalBytes += static_cast<double>(AnsiPaletteReset().size());
    for (size_t k = 0; k < driver.Keys.size(); ++k) {
        int key = static_cast<int>(k);
        if (driver.Keys[k].Kind == RunKeyKind::Letter) {
            f.LetterBytes.push_back(perKey[key]);
            if (f.OneLetter.empty() && perKey[key] > 0 && k > 0 && driver.Keys[k - 1].Kind == RunKeyKind::Letter)
                f.OneLetter = perKeyBytes[key];
        } else if (driver.Keys[k].Kind == RunKeyKind::BarMove) {
            f.BarMoveBytes.push_back(perKey[key]);
            if (f.OneBarMove.empty()) f.OneBarMove = perKeyBytes[key];
        }
    }
    return f;
}

}  // namespace

// The main banner's colour comes from the time of day, so each run differs a
// little: the figures are over several runs, the totals their largest.
constexpr int Runs = 5;

// With --show, also prints the bytes of one typed letter and one bar move.
int main(int argc, char** argv) {
    bool show = argc > 1 && std::string(argv[1]) == "--show";
    std::vector<double> letters, barMoves, fadesCterm, fadesDarker, noFades, totalDarker, totalCterm;
    LinkFigures first;
    for (int run = 0; run < Runs; ++run) {
        LinkFigures darker = Measure(FadeWay::DarkerColours);
        LinkFigures cterm = Measure(FadeWay::CtermPalette);
        if (!darker.Ok || !cterm.Ok) {
            std::string why = !darker.Ok ? darker.Why : cterm.Why;
            for (const char* name : {"ansi_letter_bytes", "ansi_bar_move_bytes", "ansi_fade_bytes_cterm",
                                     "ansi_fade_bytes_darker", "ansi_run_bytes_no_fades"})
                PrintMissing(name, "bytes", why);
            return 0;
        }
        if (run == 0) first = darker;
        letters.insert(letters.end(), darker.LetterBytes.begin(), darker.LetterBytes.end());
        barMoves.insert(barMoves.end(), darker.BarMoveBytes.begin(), darker.BarMoveBytes.end());
        fadesCterm.insert(fadesCterm.end(), cterm.FadeBytes.begin(), cterm.FadeBytes.end());
        fadesDarker.insert(fadesDarker.end(), darker.FadeBytes.begin(), darker.FadeBytes.end());
        noFades.push_back(darker.TotalBytes - darker.FadeTotal);
        noFades.push_back(cterm.TotalBytes - cterm.FadeTotal);
        totalDarker.push_back(darker.TotalBytes);
        totalCterm.push_back(cterm.TotalBytes);
    }
    const std::string runs = " over " + std::to_string(Runs) + " runs";
    PrintFigure({"ansi_letter_bytes", Median(letters), "bytes",
                 "ANSI-BBS link: a typed letter, median" + runs + " (goal 4)"});
    PrintFigure({"ansi_letter_bytes_max", Max(letters), "bytes",
                 "ANSI-BBS link: a typed letter, the most (the form's last answer, its screen scrolling)"});
    PrintFigure({"ansi_bar_move_bytes", Median(barMoves), "bytes",
                 "ANSI-BBS link: a bar move in the main menu, median" + runs + " (goal 80)"});
    PrintFigure({"ansi_bar_move_bytes_max", Max(barMoves), "bytes", "ANSI-BBS link: a bar move, the most"});
    PrintFigure({"ansi_fade_bytes_cterm", Mean(fadesCterm), "bytes",
                 "ANSI-BBS link: a fade on a CTerm (OSC 4 for the colours on the screen), mean"});
    PrintFigure({"ansi_fade_bytes_darker", Mean(fadesDarker), "bytes",
                 "ANSI-BBS link: a fade drawn in darker text colours, mean"});
    PrintFigure({"ansi_run_bytes_no_fades", Max(noFades), "bytes",
                 "ANSI-BBS link: the typical run without its fades, the most" + runs + " (goal under 20480)"});
    PrintFigure({"ansi_run_bytes_darker", Max(totalDarker), "bytes",
                 "ANSI-BBS link: the typical run, fades drawn darker, the most" + runs});
    PrintFigure({"ansi_run_bytes_cterm", Max(totalCterm), "bytes",
                 "ANSI-BBS link: the typical run on a CTerm, palette fades and reset, the most" + runs});
    if (show)
        std::printf("one typed letter: %s\none bar move: %s\n", Escaped(first.OneLetter).c_str(),
                    Escaped(first.OneBarMove).c_str());
    return 0;
}
