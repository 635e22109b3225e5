#include "answers/answers.h"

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

std::vector<int> YesAnswersInListingOrder(std::span<const std::string* const> answers) {
    std::vector<int> order;
    for (const char* yes : {"Y", "y"})
        for (size_t i = 0; i < answers.size(); ++i)
            if (*answers[i] == yes) order.push_back(static_cast<int>(i));
    return order;
}

std::vector<int> ChosenEchoRows() {
    std::array<const std::string*, EchoCount> choices;
    for (int i = 0; i < EchoCount; ++i) choices[i] = &Answers.EchoChoices[i];
    return YesAnswersInListingOrder(choices);
}
