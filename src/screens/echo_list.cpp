// The read-only list of the network's echo areas.
#include "screens/echo_list.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "ui/prompt.h"

const EchoListRow EchoListRows[EchoListCount] = {
    {"VRN_SYS", "*", "SysOp ECHO", "SysOp & Co-SysOp Only", 1},
    {"VRN_GEN", "", "General Chat Area", "Anyone", 2},
    {"VRN_CC", "", "Comedy Central", "Anyone", 2},
    {"VRN_BAR", "**", "T's Bar", "ADULT", 1},
    {"VRN_VR", "**", "Virtual Reality (Fantasy)", "ADULT", 2},
    {"VRN_LAKE", "**", "Lake Fun", "ADULT", 2},
    {"VRN_PAS", "", "Pascal Programming Echo", "Anyone", 1},
    {"VRN_DDEV", "", "Door Development", "Anyone", 2},
    {"VRN_DOOR", "", "BBS/Door Help & Discussion", "Anyone", 2},
    {"VRN_EVNT", "", "Current Event's", "Anyone", 2},
    {"VRN_INRO", "", "Introduction's", "Anyone", 2},
    {"VRN_TEEN", "", "Teens Echo Age 13 - 19", "Anyone", 2},
    {"VRN_GAME", "", "Games Discussion", "Anyone", 2},
    {"VRN_POLT", "", "Political Disscussions", "Anyone", 2},
    {"VRN_BRE", "", "BRE League ECHO", "Anyone", 2},
    {"VRN_SALE", "", "4 $ale Echo", "Anyone", 2},
    {"VRN_BBS", "", "BBS Ads..", "Anyone", 2},
    {"VRN_FILE", "", "File Announcements", "Anyone", 2},
};

namespace {

constexpr int TagColumn = 8;
constexpr int DescriptionColumn = 29;
constexpr int AccessColumn = 57;

// Pads the line with blanks up to (not including) the given column.
void PadTo(std::string& line, int column) {
    if (line.size() < static_cast<size_t>(column - 1)) line.resize(static_cast<size_t>(column - 1), ' ');
}

// One row of the list laid out in its columns: tag from column 8, the mark
// just before the description in column 29, the access text from column 57.
std::string EchoListLine(const EchoListRow& row) {
    std::string line;
    PadTo(line, TagColumn);
    line += row.Tag;
    std::string_view mark = row.Mark;
    PadTo(line, DescriptionColumn - static_cast<int>(mark.size()));
    line += mark;
    line += row.Description;
    PadTo(line, AccessColumn);
    line += row.Access;
    line.append(static_cast<size_t>(row.TrailingBlanks), ' ');
    return line;
}

}  // namespace

void ShowEchoList() {
    // Cleared in the attribute the menu left: the screen turns black.
    ClearScreen();
    SetForeground(9);
    SetBackground(8);
    PutLine("Below is a list of echo's that are available for this net. ");
    PutLine();
    PutLine("        AREA               DESCRIPTION                     ACCESS ");
    PutLine(" " + std::string(75, '\xFE') + " ");
    for (const EchoListRow& row : EchoListRows) PutLine(EchoListLine(row));
    SetForeground(12);
    SetBackground(8);
    PutText("  (*) Means this echo is required!  &  ");
    PutLine("(**) Means this is an adult echo! ");
    PutLine();
    // The prompt's line break on row 25 scrolls the heading off the top.
    PressEnterPrompt();
}
