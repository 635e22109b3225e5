/*
 * Lets the sysop pick an application from a list, read it and give it a node number. RunHubScreen
 * loads the applications anew before each showing of the list, so changes made on a page come back
 * from the files and the list position is what carries over. RunList returns the chosen index,
 * ShowApplication shows the letter and then its page, and Assign asks the questions before calling
 * AssignNode. Drawing shares the console's cursor and TextAttr, so a colour set by one call stays
 * for the next. The answer pages read the shared Answers record, which ShowPages fills first.
 */
#include "hub/hub_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "answers/answers.h"
#include "appfile/settings.h"
#include "console/console.h"
#include "hub/segment_line.h"
#include "netmail/message.h"
#include "ui/field.h"
#include "ui/menu.h"
#include "ui/prompt.h"

namespace {

constexpr uint8_t BoxAttr = 0x05;      // the main menu's magenta
constexpr uint8_t ItemAttr = 0x07;     // the menu's items
constexpr uint8_t BarAttr = 0x70;      // the menu's bar
constexpr uint8_t TitleAttr = 0x0F;
constexpr uint8_t HelpAttr = 0x03;
constexpr uint8_t RefusalAttr = 0x0C;
constexpr uint8_t PasswordAttr = 0x0E;

// The list covers rows 5 to 21 and columns 3 to 78, which leaves rows 23 and 24 for the count and
// the help.
constexpr int ListTop = 5;      // the first row of the list inside its box
constexpr int ListRows = 17;
constexpr int ListColumn = 3;
constexpr int ListWidth = 76;
// In ReadKey's form: an extended key's second code in the high byte, so code 0x49 is 0x4900.
constexpr int16_t KeyPageUp = 0x4900, KeyPageDown = 0x5100;

// An extended key arrives as 0 followed by a second code. Multiplying that code by 256 keeps it
// apart from plain characters, and KeyWaiting keeps a lone 0 from blocking on a second read.
int ReadKey() {
    int key = GetKey();
    if (key == 0 && KeyWaiting()) key = GetKey() * 256;
    return key;
}

// The text cut or padded to `width` cells.
std::string Cell(std::string_view text, size_t width) {
    std::string cell(text.substr(0, width));
    cell.resize(width, ' ');
    return cell;
}

// Text at a place, never past the screen's last column.
void Put(int column, int row, std::string_view text, uint8_t attr) {
    // TextAttr keeps `attr` afterwards, which is why callers set ItemAttr again before a prompt or
    // a cleared screen. Columns count from 1: on an 80-column screen, text at column 3 has 78
    // cells. A column well past the right edge would make the count negative and, as a size_t,
    // huge.
    TextAttr = attr;
    MoveCursor(column, row);
    PutText(text.substr(0, static_cast<size_t>(ScreenColumns - column + 1)));
}

void ClearRow(int row) {
    TextAttr = ItemAttr;
    MoveCursor(1, row);
    ClearToLineEnd();
}

std::string CityAndState(const HubApplication& application) {
    const AnswersRecord& a = application.Letter.Answers;
    // Without a recognised letter there are no answers to take a city from, so the cell stays
    // blank.
    if (!application.Letter.Recognised) return {};
    if (a.State.empty()) return a.City;
    return a.City + ", " + a.State;
}

std::string FromText(const HubApplication& application) {
    // Drops the first five characters of a door application's Id and shows the rest. The Id must
    // have at least five, as substr throws when the start lies past the end.
    if (application.Source == ApplicationSource::Door) return "door rec " + application.Id.substr(5);
    return FtnAddressText(application.Message.From);
}

std::string StateText(const HubApplication& application) {
    return application.Node == 0 ? "new" : "node " + std::to_string(application.Node);
}

std::string ListRow(const HubApplication& application) {
    // The cells, 10, 16, 14, 13, 12 and 6 wide, and the five blanks between them make 76, which is
    // ListWidth. RunList's headings use the same widths plus one for the blank, so change both
    // together. A date such as "2027-01-04 09:27" is cut to its day.
    return Cell(application.Date.substr(0, 10), 10) + ' ' + Cell(ApplicantBbsName(application), 16) + ' ' +
           Cell(ApplicantName(application), 14) + ' ' + Cell(CityAndState(application), 13) + ' ' +
           Cell(FromText(application), 12) + ' ' + Cell(StateText(application), 6);
}

void DrawFrame(const std::string& title) {
    // Clears the whole screen, so it has to come before anything else on a page.
    TextAttr = ItemAttr;
    ClearScreen();
    Put(1, 1, Cell(" " + title, ScreenColumns), 0x1F);
}

void DrawBox(int top, int rows) {
    TextAttr = BoxAttr;
    DrawMenuBox(ListColumn, top, ListWidth, rows);
}

std::string HubTitle() {
    return "Vorn Net hub: " + std::string(HubBbsName) + ", " + std::string(HubAddress) + ", applications";
}

// Draws all the rows each time, blank ones past the last application, so nothing of the previous
// position remains. For an empty list `current` is -1, which matches no row and so draws no bar.
void DrawList(const std::vector<HubApplication>& applications, int top, int current) {
    for (int i = 0; i < ListRows; ++i) {
        int at = top + i;
        std::string text = at < static_cast<int>(applications.size()) ? ListRow(applications[at]) : std::string();
        Put(ListColumn, ListTop + i, Cell(text, ListWidth), at == current ? BarAttr : ItemAttr);
    }
    if (applications.empty()) Put(ListColumn + 2, ListTop, "No application has arrived yet.", ItemAttr);
    // The cursor waits at the bar's end, as the main menu's does.
    MoveCursor(ListColumn + ListWidth, ListTop + (current - top));
}

// The list until Enter on a row (its index) or Escape (-1).
int RunList(const std::vector<HubApplication>& applications, const std::vector<std::string>& skipped, int& current) {
    DrawFrame(HubTitle());
    Put(ListColumn, 3,
        Cell("Arrived", 11) + Cell("BBS", 17) + Cell("Sysop", 15) + Cell("City", 14) + Cell("From", 13) + "State",
        TitleAttr);
    DrawBox(ListTop, ListRows);
    std::string help = std::to_string(applications.size()) + (applications.size() == 1 ? " application" : " applications");
    if (!skipped.empty()) help += ", " + std::to_string(skipped.size()) + " file(s) not readable";
    Put(2, 23, help, HelpAttr);
    Put(2, 24, "Arrows, Home, End, PgUp, PgDn: move   Enter: show the application   Esc: leave", HelpAttr);
    const int count = static_cast<int>(applications.size());
    // `current` comes from the previous showing and the list may have shrunk since, so it is
    // brought back into range. An empty list makes it -1 first and then 0.
    if (current >= count) current = count - 1;
    if (current < 0) current = 0;
    // Starts with the remembered row in view: for row 20, `top` is 4 and rows 4 to 20 are shown.
    int top = current >= ListRows ? current - ListRows + 1 : 0;
    for (;;) {
        // Scrolls just as far as needed to keep the bar inside the 17 rows, after single steps,
        // jumps and wraps alike.
        if (current < top) top = current;
        if (current >= top + ListRows) top = current - ListRows + 1;
        DrawList(applications, top, count == 0 ? -1 : current);
        int key = ReadKey();
        if (key == KeyEscape) return -1;
        // With no rows, Escape is the one key that acts; the moves below would otherwise set
        // `current` to -1 or return an index that does not exist.
        if (count == 0) continue;
        switch (key) {
            // Up and Down wrap round at the ends, while the page keys stop there: from row 10 PgUp
            // goes to row 0, and from row 20 to row 3.
            case KeyUp: current = current == 0 ? count - 1 : current - 1; break;
            case KeyDown: current = current == count - 1 ? 0 : current + 1; break;
            case KeyHome: current = 0; break;
            case KeyEnd: current = count - 1; break;
            case KeyPageUp: current = current > ListRows ? current - ListRows : 0; break;
            case KeyPageDown: current = current + ListRows < count ? current + ListRows : count - 1; break;
            case KeyEnter: return current;
            default: break;
        }
    }
}

// A letter vornapp did not write, a screen of lines at a time.
void ShowPlainText(const HubApplication& application) {
    const std::string& text = application.Letter.Text;
    std::vector<std::string> lines;
    size_t at = 0;
    // Lines end at a carriage return. The last one may lack it and then runs to the end of the
    // text.
    while (at < text.size()) {
        size_t end = text.find('\r', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // A long line goes on in the next row.
        do {
            lines.push_back(line.substr(0, ScreenColumns));
            line.erase(0, ScreenColumns);
        } while (!line.empty());
        at = end + 1;
    }
    constexpr size_t PageRows = 20;
    size_t shown = 0;
    // `shown` runs on across the pages, 20 lines to each in rows 3 to 22. A letter without text
    // still gets one page with its title and the prompt.
    do {
        DrawFrame("Application from " + ApplicantName(application) + " (not a letter vornapp wrote)");
        for (size_t row = 0; row < PageRows && shown < lines.size(); ++row, ++shown)
            Put(1, static_cast<int>(row) + 3, lines[shown], ItemAttr);
        TextAttr = ItemAttr;
        PressEnterPrompt();
    } while (shown < lines.size());
}

void ShowPages(const HubApplication& application, void (*showAnswerPages)()) {
    if (application.Letter.Recognised && showAnswerPages != nullptr) {
        // The callback takes no argument and draws from the shared Answers record, so the copy
        // must be made before the call. It replaces what the record held.
        Answers = application.Letter.Answers;
        TextAttr = ItemAttr;
        showAnswerPages();
    } else {
        ShowPlainText(application);
    }
}

std::string VoicePhone(const HubApplication& application) {
    const AnswersRecord& a = application.Letter.Answers;
    // The area code decides whether there is a number at all; the other two parts are joined on
    // without a check.
    if (!application.Letter.Recognised || a.VoiceArea.empty()) return {};
    return "1-" + a.VoiceArea + "-" + a.VoiceExchange + "-" + a.VoiceLine;
}

void DrawApplicationPage(const HubApplication& application) {
    DrawFrame("Application from " + ApplicantName(application));
    // Labels and values are paired by index, so a new entry goes into both arrays at the same
    // place and the loop's 5 has to grow with them.
    const std::string labels[] = {"BBS:", "From:", "Arrived:", "Voice:", "State:"};
    const std::string values[] = {ApplicantBbsName(application), application.Where, application.Date,
                                  VoicePhone(application).empty() ? "(not in the letter)" : VoicePhone(application),
                                  application.Node == 0 ? "new" : "answered: node " + std::to_string(application.Node)};
    for (int i = 0; i < 5; ++i) {
        Put(3, 3 + i, labels[i], TitleAttr);
        Put(13, 3 + i, values[i], ItemAttr);
    }
    Put(3, 9, "Its nodelist line:", TitleAttr);
    Put(3, 10, application.Letter.Recognised ? application.Letter.NodelistLine : "(none: a plain letter)", ItemAttr);
    int row = 12;
    // The line for A appears while the application is new. Without it the two below move up, so R
    // stands in row 12 instead of 13.
    if (application.Node == 0) Put(3, row++, "A    assign a node number", HelpAttr);
    Put(3, row++, "R    read the application again", HelpAttr);
    Put(3, row, "Esc  back to the list", HelpAttr);
}

// A line that says why, then any key.
void ShowRefusal(const std::string& why) {
    ClearRow(21);
    Put(3, 21, "Not given: " + why, RefusalAttr);
    ClearRow(22);
    Put(3, 22, "Press a key", HelpAttr);
    // ReadKey takes both codes of an extended key, so an arrow pressed here leaves nothing behind
    // for the application page to read as a command.
    ReadKey();
}

// A text over as many rows as it needs from `row` on, from column 3; the
// next row. A long one is broken at a blank, or, where it has none (a
// nodelist line, a path), after a comma or a slash.
int PutWrapped(int row, std::string_view text, uint8_t attr) {
    // Text starts in column 3, which leaves ScreenColumns - 2 cells in a row.
    constexpr size_t Width = ScreenColumns - 2;
    do {
        size_t piece = std::min(Width, text.size()), skip = 0;
        if (piece < text.size()) {
            // The window is one cell wider than the row, so a blank right after the last cell
            // counts and a word that just fits stays whole.
            std::string_view window = text.substr(0, Width + 1);
            size_t blank = window.find_last_of(' ');
            size_t mark = text.substr(0, Width).find_last_of(",/");
            // A blank is preferred even when a comma or slash comes later. It is dropped at the
            // break, while a comma or slash stays at the end of its row. With neither, the text is
            // cut at the full width.
            if (blank != std::string_view::npos && blank > 0) {
                piece = blank;
                skip = 1;
            } else if (mark != std::string_view::npos && mark > 0) {
                piece = mark + 1;
            }
        }
        Put(3, row++, text.substr(0, piece), attr);
        // At least one character goes in each round, which ends the loop for long text; text still
        // left below the last row is not shown. An empty text takes up one row.
        text.remove_prefix(piece + skip);
    } while (!text.empty() && row <= ScreenRows);
    return row;
}

void ShowAssigned(const HubApplication& application, const HubCommand& command, const AssignResult& result,
                  bool inReply) {
    DrawFrame(result.Address + " given to " + ApplicantName(application));
    // Each call returns the next free row, since paths and lines may wrap; the added 1 leaves a
    // blank row between blocks.
    int row = PutWrapped(3, "Added to the segment, " + command.Files.Segment + ":", TitleAttr);
    row = PutWrapped(row, result.SegmentLine, ItemAttr) + 1;
    row = PutWrapped(row, "Added to binkd's node file, " + command.Files.BinkdNodes + ":", TitleAttr);
    row = PutWrapped(row, result.NodeLine, ItemAttr) + 1;
    if (result.DoorReply) {
        row = PutWrapped(row, "The reply is written to " + result.Reply, TitleAttr);
        row = PutWrapped(row, "Send it to the caller by your board's own mail.", ItemAttr) + 1;
    } else {
        row = PutWrapped(row, "The reply is held for " + FtnAddressText(application.Message.From) + " in", TitleAttr);
        row = PutWrapped(row, result.Reply, ItemAttr) + 1;
    }
    Put(3, row, "Session password:", TitleAttr);
    Put(21, row++, result.Password, PasswordAttr);
    // A password left out of the reply has to reach the sysop some other way, so the page names
    // the telephone, with the number when the letter gave one.
    if (inReply)
        PutWrapped(row, "It is in the reply: " + PasswordInReplyWarning() + ".", ItemAttr);
    else if (!result.VoicePhone.empty())
        PutWrapped(row, "Give it to " + ApplicantName(application) + " by telephone: " + result.VoicePhone, ItemAttr);
    else
        PutWrapped(row, "Give it to " + ApplicantName(application) + " by telephone (the letter has no number).",
                   ItemAttr);
    TextAttr = ItemAttr;
    PressEnterPrompt();
}

// Node number, flags and where the password goes, asked on the page.
void Assign(HubApplication& application, const HubCommand& command) {
    // The questions use rows 15 to 18, below the page's own text. Each refusal returns before
    // AssignNode is called and leaves the application new, so the sysop can press A and start
    // over.
    ClearRow(15);
    Put(3, 15, "Node number (1-32767, Enter alone: none):", TitleAttr);
    std::string number;
    EditField(45, 15, 5, 15, 0, "\xFA", 'N', number);
    if (number.empty()) return;
    AssignRequest request;
    ReadNodeNumber(number, request.Node);
    std::string why = NodeNumberRefusal(request.Node);
    if (!why.empty()) return ShowRefusal(why);
    Put(3, 16, "Extra flags (Enter alone: none):", TitleAttr);
    EditField(36, 16, 43, 15, 0, "\xFA", ' ', request.Flags);
    if (!CheckExtraFlags(request.Flags, why)) return ShowRefusal(why);
    // A door's reply does not get the password and the question is not asked; ShowAssigned then
    // tells the sysop to give it by telephone.
    if (!application.DoorFolder.empty()) {
        request.PasswordInReply = false;
    } else {
        Put(3, 17, "Put the password in the reply? Y/N (N):", TitleAttr);
        PutWrapped(18, "Anyone who polls the hub as " + FtnAddressText(application.Message.From) +
                           " can read held mail, and the password in it.", ItemAttr);
        // The warning was drawn after the question, so the cursor has to go back to the answer's
        // place. Keys other than Y count as no, which keeps the password out of the reply unless
        // it is plainly asked for.
        MoveCursor(43, 17);
        int key = ReadKey();
        request.PasswordInReply = key == 'y' || key == 'Y';
        Put(43, 17, request.PasswordInReply ? "Y" : "N", ItemAttr);
    }
    AssignResult result;
    if (AssignNode(application, command.Files, request, result, why) != AssignOutcome::Done) return ShowRefusal(why);
    // The page is redrawn from this copy, not from the files, so without this line it would still
    // offer A for an application that has its number.
    application.Node = request.Node;
    ShowAssigned(application, command, result, request.PasswordInReply);
}

void ShowApplication(HubApplication& application, const HubCommand& command, void (*showAnswerPages)()) {
    ShowPages(application, showAnswerPages);
    for (;;) {
        DrawApplicationPage(application);
        int key = ReadKey();
        if (key == KeyEscape) return;
        if (key == 'r' || key == 'R') ShowPages(application, showAnswerPages);
        // Node is tested again because hiding the line for A does not stop the key from being
        // pressed.
        if ((key == 'a' || key == 'A') && application.Node == 0) Assign(application, command);
    }
}

}  // namespace

void RunHubScreen(const HubCommand& command, void (*showAnswerPages)()) {
    StartConsole();
    // Kept outside the loop so that the bar returns to the same row after a page is left.
    int current = 0;
    for (;;) {
        std::vector<HubApplication> applications;
        std::vector<std::string> skipped;
        std::string why;
        if (!LoadHubApplications(command, applications, skipped, why)) {
            DrawFrame(HubTitle());
            Put(3, 3, "The applications cannot be read: " + why, RefusalAttr);
            TextAttr = ItemAttr;
            PressEnterPrompt();
            EndProgram(1);
        }
        int chosen = RunList(applications, skipped, current);
        if (chosen < 0) break;
        // The application is changed in a vector that lasts for one round; the next load takes its
        // state from the answered file.
        ShowApplication(applications[chosen], command, showAnswerPages);
    }
    TextAttr = ItemAttr;
    ClearScreen();
    EndProgram(0);
}
