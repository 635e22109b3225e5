#include "screens/save_command.h"

#include <string>

#include "appfile/application_file.h"
#include "appfile/checked_file.h"
#include "appfile/nodelist.h"
#include "console/console.h"
#include "netmail/netmail_queue.h"
#include "screens/save_message.h"
#include "ui/prompt.h"

namespace {

constexpr int NetmailRow = 21;

}  // namespace

void SaveApplication() {
    WriteSaveMessage();
    // The file is left alone until the applicant has read the message.
    PressEnterPrompt();
    CheckedFile file{-1, {}, {}};
    RewriteChecked(file, ApplicationFileName());
    WriteApplicationBody(file);
    WriteNodelistEntry(file);
    CloseChecked(file);
    // The file is whole on disk: sent on as netmail when that was asked for.
    // A netmail the mailer keeps waiting is said at once.
    std::string netmail = SendSavedApplication();
    if (!netmail.empty()) {
        // Two rows above the prompt, below the longest save message.
        MoveCursor(1, NetmailRow);
        PutText(netmail);
    }
    PutLine();
    PressEnterPrompt();
}
