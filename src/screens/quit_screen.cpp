// The farewell: the label's banner, a word for the hub board and the
// network, and twelve chirps. Nothing is read and nothing fades.
#include "screens/quit_screen.h"

#include "console/console.h"
#include "screens/quit_banner.h"
#include "ui/tune.h"

const char* const QuitAdvertisement[3] = {
    "Call Harbor Light BBS at (555) 555-0182, the hub of Vorn Net at 77:3640/1!",
    "Run a board? Join Vorn Net and carry its echos with the rest of us.",
    "The newest version of this program is always on Harbor Light BBS.",
};

constexpr int QuitChirps = 12;

void ShowQuitScreen() {
    ClearScreen();
    SetForeground(4);
    SetBackground(8);
    for (const char* line : QuitBanner) PutLine(line);
    SetForeground(14);
    SetBackground(8);
    PutLine();
    PutLine();
    for (const char* line : QuitAdvertisement) PutLine(line);
    for (int i = 0; i < QuitChirps; ++i) PlayTune(ChirpTune);
}
