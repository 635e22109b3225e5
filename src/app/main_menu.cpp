#include "app/main_menu.h"

#include <chrono>

#include "app/banner.h"
#include "appfile/save_command.h"
#include "console/console.h"
#include "screens/application_form.h"
#include "screens/echo_list.h"
#include "screens/echo_signup.h"
#include "screens/intro.h"
#include "screens/quit_screen.h"
#include "screens/review.h"
#include "ui/menu.h"

namespace {

const char* const MainMenuTexts[6] = {
    " Apply to Vorn Net", "See Available Echos", " Sign Up for Echos",
    "  Look at Answers",  "    Save Answers",    "       Quit",
};

// Hundredths of a second since midnight, local time.
uint32_t TimeOfDayHundredths() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
                                 hundredths);
}

// A linear congruential generator; the high bits give an even draw.
uint32_t randomState = 0;

int RandomBelow(int limit) {
    randomState = randomState * 134775813u + 1u;
    return static_cast<int>((static_cast<uint64_t>(randomState) * static_cast<uint32_t>(limit)) >> 32);
}

LightbarMenu mainMenu;

}  // namespace

int BannerColourForSeed(uint32_t seed) {
    randomState = seed;
    int colour = RandomBelow(15);
    return colour == 0 ? 1 : colour;
}

void DrawMainScreen() {
    ClearScreen();
    SetForeground(BannerColourForSeed(TimeOfDayHundredths()));
    for (const char* line : MainBanner) PutLine(line);
}

void MainMenuLoop() {
    for (;;) {
        DrawMainScreen();
        SetForeground(5);
        mainMenu.Done();
        mainMenu.Init(30, 11, 19);
        for (const char* text : MainMenuTexts) mainMenu.AddItem(text);
        int16_t choice = mainMenu.Run();
        MoveCursor(1, 24);
        ClearToLineEnd();
        switch (choice) {
            case 1: RunApplicationForm(); continue;
            case 2: ShowEchoList(); continue;
            case 3: RunEchoSignUp(); continue;
            case 4: ShowReview(); continue;
            case 5: SaveApplication(); continue;
            case 6: ShowQuitScreen(); break;
            default: PutLine("No Choice Was Made"); break;
        }
        break;
    }
    mainMenu.Done();
}

void RunMainMenu() {
    StartConsole();
    ShowIntro(1, 15);
    MainMenuLoop();
    EndProgram(0);
}
