// What the ANSI-BBS link sends in the typical run: the program run
// in-process on the headless console, a key at a time, every frame it shows
// handed to the link's writer. Bytes per typed letter, per bar move in the
// main menu, per fade (CTerm's palette changes, and the cells drawn darker
// for other terminals), and the whole run with and without its fades. Bytes
// are counted before telnet doubles any 255 (the writer sends none).
#include <cstdio>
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
        std::string bytes;
        bool isDefault = IsDefaultTextPalette(Palette);
        TextColourMap look = IdentityColourMap();
        if (way == FadeWay::CtermPalette)
            AnsiPaletteUpdateInUse(sent, sentKnown, Palette, AnsiColoursInUse(VideoMemory), bytes);
        else if (!isDefault)
            look = FadedTextColours(Palette, FadeDepth::TextColours);
        AnsiUpdate(shown, VideoMemory, CursorColumn(), CursorRow(), look, bytes);
        // A fade's frames: those with the palette darkened, and the one that
        // brings it back with the cleared screen.
        bool fadeFrame = !isDefault || !lastDefault;
        lastDefault = isDefault;
        if (fadeFrame) {
            fadeBytes += static_cast<double>(bytes.size());
            inFade = true;
        } else if (inFade) {
            f.FadeBytes.push_back(fadeBytes);
            fadeBytes = 0;
            inFade = false;
        }
        if (fadeFrame) f.FadeTotal += static_cast<double>(bytes.size());
        f.TotalBytes += static_cast<double>(bytes.size());
        if (!fadeFrame) {
            perKey[driver.CurrentKey] += static_cast<double>(bytes.size());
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

}  // namespace

// With --show, also prints the bytes of one typed letter and one bar move.
int main(int argc, char** argv) {
    bool show = argc > 1 && std::string(argv[1]) == "--show";
    LinkFigures darker = Measure(FadeWay::DarkerColours);
    LinkFigures cterm = Measure(FadeWay::CtermPalette);
    if (!darker.Ok || !cterm.Ok) {
        std::string why = !darker.Ok ? darker.Why : cterm.Why;
        for (const char* name : {"ansi_letter_bytes", "ansi_bar_move_bytes", "ansi_fade_bytes_cterm",
                                 "ansi_fade_bytes_darker", "ansi_run_bytes_no_fades"})
            PrintMissing(name, "bytes", why);
        return 0;
    }
    PrintFigure({"ansi_letter_bytes", Median(darker.LetterBytes), "bytes",
                 "ANSI-BBS link: a typed letter, median of " + std::to_string(darker.LetterBytes.size()) +
                     " (goal 4)"});
    PrintFigure({"ansi_letter_bytes_max", Max(darker.LetterBytes), "bytes",
                 "ANSI-BBS link: a typed letter, the most (a full field moving on)"});
    PrintFigure({"ansi_bar_move_bytes", Median(darker.BarMoveBytes), "bytes",
                 "ANSI-BBS link: a bar move in the main menu, median of " +
                     std::to_string(darker.BarMoveBytes.size()) + " (goal 80)"});
    PrintFigure({"ansi_bar_move_bytes_max", Max(darker.BarMoveBytes), "bytes",
                 "ANSI-BBS link: a bar move in the main menu, the most"});
    PrintFigure({"ansi_fade_bytes_cterm", Mean(cterm.FadeBytes), "bytes",
                 "ANSI-BBS link: a fade on a CTerm (OSC 4 palette changes), mean of " +
                     std::to_string(cterm.FadeBytes.size())});
    PrintFigure({"ansi_fade_bytes_darker", Mean(darker.FadeBytes), "bytes",
                 "ANSI-BBS link: a fade drawn in darker colours, mean of " + std::to_string(darker.FadeBytes.size())});
    PrintFigure({"ansi_run_bytes_no_fades", darker.TotalBytes - darker.FadeTotal, "bytes",
                 "ANSI-BBS link: the typical run without its fades (goal under 20480)"});
    PrintFigure({"ansi_run_bytes_darker", darker.TotalBytes, "bytes",
                 "ANSI-BBS link: the typical run, fades drawn darker"});
    PrintFigure({"ansi_run_bytes_cterm", cterm.TotalBytes, "bytes",
                 "ANSI-BBS link: the typical run on a CTerm, palette fades and reset"});
    if (show)
        std::printf("one typed letter: %s\none bar move: %s\n", Escaped(darker.OneLetter).c_str(),
                 Escaped(darker.OneBarMove).c_str());
    return 0;
}
