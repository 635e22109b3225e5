// The program's screens as a BBS caller's terminal shows them, for the door
// tests (declared in bbs_client.h).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "bbs_client.h"

namespace {

// Leading blanks place each entry in the menu's 19-column field. Trailing blanks are left off
// here, and MainMenuShown adds them.
const char* const MenuEntries[6] = {
    " Apply to Vorn Net", "See Available Echos", " Sign Up for Echos",
    "  Look at Answers",  "    Save Answers",    "       Quit",
};

}  // namespace

bool IntroPromptShown(const BbsClient& client) {
    // The prompt is 24 characters from column 28 of row 23, compared in lower case so that any mix
    // of capitals matches.
    std::string text = client.Text(28, 23, 24);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text == "press enter to continue!";
}

int MenuBarEntry(const BbsClient& client) {
    // A blank shows only its background, which is all a BBS terminal is
    // sent for it: the bar is told by its background and a letter's colour.
    for (int i = 0; i < 6; ++i) {
        // Column 30 is an entry's left edge. Column 37 is its eighth character, a letter in all
        // six entries: the 't' of 'to' in the first, the 'Q' of 'Quit' in the last.
        BbsCell edge = client.CellAt(30, 11 + i);
        BbsCell letter = client.CellAt(37, 11 + i);
        if (edge.Background == 7 && letter.Foreground == 0 && letter.Background == 7) return i + 1;
    }
    return 0;
}

bool MainMenuShown(const BbsClient& client) {
    if (client.Text(29, 10, 1) != "┌" || client.Text(49, 17, 1) != "┘") return false;
    for (int i = 0; i < 6; ++i) {
        std::string text = MenuEntries[i];
        text.resize(19, ' ');
        if (client.Text(30, 11 + i, 19) != text) return false;
    }
    // The bar must be on the first entry, so a menu whose bar has moved does not count.
    return MenuBarEntry(client) == 1;
}

bool WaitForMainMenu(BbsClient& client, int timeoutMs) {
    int64_t deadline = PtyTerminal::NowUs() / 1000 + timeoutMs;
    auto left = [&] { return static_cast<int>(std::max<int64_t>(0, deadline - PtyTerminal::NowUs() / 1000)); };
    while (client.WaitUntil([&] { return MainMenuShown(client); }, left())) {
        // One match can be a screen still being drawn, so it must still match after settling; if
        // not, the loop goes on with the time left.
        if (client.WaitForSettle(150, left()) && MainMenuShown(client)) return true;
        if (left() == 0) return false;
    }
    return false;
}

bool ChooseSaveAndWaitForItsPrompt(BbsClient& client, int timeoutMs) {
    // Needs the bar on entry 1: four steps down make it 5. Each of the two waits below has the
    // whole timeout.
    for (int i = 0; i < 4; ++i) SendDown(client);
    if (!client.WaitUntil([&] { return MenuBarEntry(client) == 5; }, timeoutMs)) return false;
    SendEnter(client);
    return client.WaitUntil(
        [&] { return client.RowText(1).rfind("Cool......", 0) == 0 && IntroPromptShown(client); }, timeoutMs);
}

std::string DescribeScreen(const BbsClient& client) {
    std::string out;
    for (int r = 1; r <= 25; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        out += number;
        out += client.RowText(r);
        out += "|\n";
    }
    out += "cursor at column " + std::to_string(client.CursorColumn()) + ", row " +
           std::to_string(client.CursorRow());
    if (!client.Stderr().empty()) out += "\nstderr: " + client.Stderr();
    return out;
}
