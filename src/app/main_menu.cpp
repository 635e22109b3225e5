#include "app/main_menu.h"

#include "console/console.h"
#include "screens/application_form.h"
#include "screens/echo_list.h"
#include "screens/echo_signup.h"
#include "screens/intro.h"
#include "screens/main_screen.h"
#include "screens/quit_screen.h"
#include "screens/review.h"
#include "screens/save_command.h"
#include "ui/menu.h"

namespace {

const char* const MainMenuTexts[6] = {
    " Apply to Vorn Net", "See Available Echos", " Sign Up for Echos",
    "  Look at Answers",  "    Save Answers",    "       Quit",
};

LightbarMenu mainMenu;

}  // namespace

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
            case 6:
                ShowQuitScreen();
                SetEndReason("quit");
                break;
            default:
                PutLine("No Choice Was Made");
                SetEndReason("escape");
                break;
        }
        break;
    }
    mainMenu.Done();
}

void RunMainMenu(void (*afterStart)()) {
    StartConsole();
    if (afterStart != nullptr) afterStart();
    ShowIntro(1, 15);
    MainMenuLoop();
    EndProgram(0);
}
