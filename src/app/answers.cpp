#include "app/answers.h"

AnswersRecord Answers;

// The labels are the program's own texts, spelling included.
const EchoEntry EchoTable[EchoCount] = {
    {"Comedy Corner", "Comedy Corner", "Comedy Corner"},
    {"T's Bar & Grill", "T's Bar & Grill", "T's Bar & Grill"},
    {"Virtual Reality", "Virtual Reality", "Virtual Reality"},
    {"Lake Fun", "Lake Fun", "Lake Fun"},
    {"General Messages", "General Messages", "General Messages"},
    {"Pascal Programming", "Pascal Programming", "Pascal Programming"},
    {"Door Development", "Door Development", "Door Development"},
    {"BBS/Door Help & Discuss", "BBS/Door Help & Discuss", "BBS/Door Help & Discuss"},
    {"Current Events", "Current Events", "Current Events"},
    {"Introductions", "Introductions", "Introductions"},
    {"Teen Only (13 to 19)", "Teen Only (13 to 19)", "Teen Only (13 to 19)"},
    {"Games Discussions", "Games Discussions", "Games Discussions"},
    {"File Announcement Echo", "File Announcement Echo", "File Announcement Echo"},
    {"Bbs Advertisments", "Bbs Advertisments", "Bbs Advertisments"},
    {"4 $ale Echo", "4 $ale Echo", "4 $ale Echo"},
    {"Bre League Disscusions", "Bre League Disscusions", "Bre League Disscusions"},
    {"Political Echo", "Political Disscusions", "Political Echo"},
};

bool IsYes(const std::string& answer) { return answer == "Y" || answer == "y"; }
