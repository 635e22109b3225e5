/*
 * Tells the applicant what the saved file is called, where to send it and where to link echomail,
 * mixing fixed text with the first name and the hub settings. It only writes to the console;
 * SaveApplication writes the file afterwards.
 */
#include "screens/save_message.h"

#include "answers/answers.h"
#include "appfile/settings.h"
#include "console/console.h"

void WriteSaveMessage() {
    const std::string& name = Answers.FirstName;
    ClearScreen();
    SetForeground(15);
    PutText("Cool...... ");
    PutLine();
    PutLine();
    // One line: the console wraps it when a long first name makes it wider than the screen.
    PutText(name);
    // The name shown is built here from FirstName, so "Ann" gives "Ann.APP"; SaveApplication
    // itself opens ApplicationFileName().
    PutText(" I am now saving your application to disk ");
    PutText("in a file called ");
    PutText(name);
    PutText(".APP");
    PutLine();
    PutLine();
    PutText("You should mail the file ");
    PutText(name);
    PutText(".APP to your Nearest Vorn Net ");
    PutLine();
    PutText("hub, ");
    PutText(HubBbsName);
    PutText(" ");
    PutText(HubAddress);
    PutText(" AND You need to compile the node list ");
    PutLine();
    PutText("before you send it!");
    PutLine();
    PutLine();
    PutText("Hey, ");
    PutText(name);
    PutText(" when you set up GEcho or Squish, or whatever you use be");
    PutLine();
    PutText("sure you make all echomail connections to ");
    PutText(FeedAddress);
    PutLine();
    PutLine();
}
