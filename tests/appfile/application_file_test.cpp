#include "appfile/application_file.h"

#include "answers/answers.h"
#include "save_fixture.h"

namespace {

const std::string BoxTop = std::string(23, ' ') + '\xDA' + std::string(25, '\xC4') + '\xBF';
const std::string BoxBottom = std::string(23, ' ') + '\xC0' + std::string(25, '\xC4') + '\xD9';

std::string BoxRow(const std::string& label) {
    return std::string(23, ' ') + '\xB3' + label + std::string(25 - label.size(), ' ') + '\xB3';
}

// The letter that opens every file, entries 1 to 12 but for the name line.
std::vector<std::string> Letter(const std::string& nameLine) {
    return {"Hey Zarin, ",
            "",
            "Please accept my application into Vorn Net, I ",
            "understand that you will send a response as soon as ",
            "you can, I appreciate the opportunity to join this ",
            "fantastic net and I know I will enjoy it! ",
            "",
            "Sincerely",
            "",
            nameLine,
            "",
            ""};
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

void FillExampleAnswers() {
    AnswersRecord& a = Answers;
    a.BbsName = "The Quiet Harbor";
    a.FirstName = "Alex";
    a.LastName = "Sampleton";
    a.Address = "12 Dock Rd. #4";
    a.City = "Millbrook";
    a.State = "TX";
    a.Zip = "75001";
    a.ZipPlus4 = "0420";
    a.Handle = "Harbormaster";
    a.CoSysop = "Jo Sampleton";
    a.VoiceArea = "214";
    a.VoiceExchange = "555";
    a.VoiceLine = "1999";
    a.BbsArea = "214";
    a.BbsExchange = "555";
    a.BbsLine = "2000";
    a.BirthMonth = "07";
    a.BirthDay = "04";
    a.BirthYear = "71";
    a.ModemSpeed = "14400";
    a.BbsSoftware = "Telegard";
    a.AcceptsMail24h = "Y";
    a.Mailer = "FrontDoor";
    a.Tosser = "Squish";
    a.SupportsV32b = "y";
    a.SupportsV42b = "Y";
    a.SupportsMnp = "N";
    a.UserCount = "312";
    a.YearsAsSysop = "3 ";
    a.WantsBreGame = "y";
    a.EchoChoices[0] = "y";   // Comedy Corner
    a.EchoChoices[3] = "Y";   // Lake Fun
    a.EchoChoices[7] = "Y";   // BBS/Door Help & Discuss
    a.EchoChoices[10] = "n";  // Teen Only: not chosen
    a.EchoChoices[16] = "y";  // Political Echo
    a.OtherNets = "FidoNet";
    a.BelongsToOtherNets = "Y";
}

}  // namespace

using ApplicationFileTest = SaveTest;

TEST_F(ApplicationFileTest, EveryAnswerEmpty) {
#ifdef _WIN32
    SaveWithKeys();
    ASSERT_TRUE(FileExists(".APP"));
#else
    const mode_t mask = umask(022);
    SaveWithKeys();
    umask(mask);
    ASSERT_TRUE(FileExists(".APP"));
    struct stat info;
    ASSERT_EQ(stat(".APP", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "created for reading and writing, less the umask";
#endif
    std::vector<std::string> expected = Letter(" ");
    Append(expected, {"Name:                ",
                      "Date of Birth:      //",
                      "Address:            ",
                      "City, State,Zip:    ,,-",
                      "Voice Phone Number: 1---",
                      "BBS Name:           ",
                      "BBS Phone Number:   1---",
                      "BBS Handle:         ",
                      "BBS Software:       ",
                      "Mailer Used:        ",
                      "Tosser User:        ",
                      "I have  Users on my BBS! ",
                      "My BBS has been On-Line for Years",
                      "",
                      "I want these echo's turned on!",
                      BoxTop,
                      BoxRow("Sysop Echo"),
                      BoxBottom,
                      "",
                      "",
                      "",
                      "",
                      ",_,_,1---,,,XA"});
    EXPECT_EQ(ReadWholeFile(".APP"), JoinLines(expected));
}

TEST_F(ApplicationFileTest, ExampleAnswers) {
    FillExampleAnswers();
    SaveWithKeys();
    std::vector<std::string> expected = Letter("Alex Sampleton");
    Append(expected, {"Name:               Alex Sampleton",
                      "Date of Birth:      07/04/71",
                      "Address:            12 Dock Rd. #4",
                      "City, State,Zip:    Millbrook,TX,75001-0420",
                      "Voice Phone Number: 1-214-555-1999",
                      "BBS Name:           The Quiet Harbor",
                      "BBS Phone Number:   1-214-555-2000",
                      "BBS Handle:         Harbormaster",
                      "BBS Software:       Telegard",
                      "Mailer Used:        FrontDoor",
                      "Tosser User:        Squish",
                      "Modem Supports V.42: Yes ",
                      "Modem Supports V.32: Yes ",
                      "I have 312 Users on my BBS! ",
                      "My BBS has been On-Line for 3 Years",
                      "",
                      "I want these echo's turned on!",
                      BoxTop,
                      BoxRow("Sysop Echo"),
                      BoxRow("Lake Fun"),
                      BoxRow("BBS/Door Help & Discuss"),
                      BoxRow("Comedy Corner"),
                      BoxRow("Political Echo"),
                      BoxBottom,
                      "",
                      "I want in the BRE game, add me to the VRN_BRE echo and the game! ",
                      "",
                      "",
                      "",
                      "The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b,V42b"});
    EXPECT_EQ(ReadWholeFile("Alex.APP"), JoinLines(expected));
    EXPECT_EQ(Answers.BbsName, "The_Quiet_Harbor");
}

TEST_F(ApplicationFileTest, YesAnswersAreGatheredUpperCaseFirst) {
    struct Case {
        const char *V32, *V42, *Mnp;
        std::vector<std::string> ModemLines;
    } cases[] = {
        {"y", "Y", "y", {"Modem Supports V.42: Yes ", "Modem Supports V.32: Yes ", "Modem Supports MNP: Yes "}},
        {"Y", "y", "Y", {"Modem Supports V.32: Yes ", "Modem Supports MNP: Yes ", "Modem Supports V.42: Yes "}},
        {"y", "y", "Y", {"Modem Supports MNP: Yes ", "Modem Supports V.32: Yes ", "Modem Supports V.42: Yes "}},
        {"N", "n", "", {}},
        {"X", " y", "yes", {}},
    };
    for (const Case& c : cases) {
        Answers = AnswersRecord{};
        Answers.FirstName = "Mix";
        Answers.SupportsV32b = c.V32;
        Answers.SupportsV42b = c.V42;
        Answers.SupportsMnp = c.Mnp;
        SaveWithKeys();
        std::vector<std::string> lines = SplitLines(ReadWholeFile("Mix.APP"));
        ASSERT_GT(lines.size(), 26u);
        // Entry 23 is line 23; the users line follows the modem lines.
        std::vector<std::string> modem(lines.begin() + 23, lines.begin() + 23 + c.ModemLines.size());
        EXPECT_EQ(modem, c.ModemLines) << c.V32 << c.V42 << c.Mnp;
        EXPECT_EQ(lines[23 + c.ModemLines.size()], "I have  Users on my BBS! ") << c.V32 << c.V42 << c.Mnp;
    }
}

// One-letter answers are assigned as characters: GCC 12 at -O3 reports a
// false overlap (-Wrestrict, GCC bug 105329) inside std::string for an
// assignment from a one-letter string literal.
TEST_F(ApplicationFileTest, EchoRowsUpperCaseFirstThenLowerInTableOrder) {
    // Every row chosen, alternating cases, with one row answered in a way that does not count.
    for (int i = 0; i < EchoCount; ++i) Answers.EchoChoices[i] = i % 2 == 0 ? 'y' : 'Y';
    Answers.EchoChoices[5] = "N";
    Answers.WantsBreGame = "n";
    SaveWithKeys();
    std::vector<std::string> lines = SplitLines(ReadWholeFile(".APP"));
    std::vector<std::string> expected = {BoxTop, BoxRow("Sysop Echo")};
    for (int i = 1; i < EchoCount; i += 2)
        if (i != 5) expected.push_back(BoxRow(EchoTable[i].FileLabel));
    for (int i = 0; i < EchoCount; i += 2) expected.push_back(BoxRow(EchoTable[i].FileLabel));
    Append(expected, {BoxBottom, "", "", "", "", ",_,_,1---,,,XA"});
    ASSERT_EQ(expected.size(), 2u + 16u + 6u);
    std::vector<std::string> tail(lines.end() - static_cast<long>(expected.size()), lines.end());
    EXPECT_EQ(tail, expected) << "no request line for \"n\"";
    for (const std::string& line : tail) {
        if (line.find('\xB3') != std::string::npos || line.find('\xC4') != std::string::npos) {
            EXPECT_EQ(line.size(), 50u) << Cp437ToUtf8(line);
        }
    }
}

TEST_F(ApplicationFileTest, BreRequestForEitherYes) {
    for (const char* answer : {"Y", "y"}) {
        Answers.WantsBreGame = answer;
        SaveWithKeys();
        std::vector<std::string> lines = SplitLines(ReadWholeFile(".APP"));
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[lines.size() - 5], "I want in the BRE game, add me to the VRN_BRE echo and the game! ")
            << "for \"" << answer << "\"";
    }
}

TEST_F(ApplicationFileTest, FileNameIsTheFirstNameAsStored) {
    Answers.FirstName = "Mary Ann";
    Answers.LastName = "Van Dyke";
    SaveWithKeys();
    ASSERT_TRUE(FileExists("Mary Ann.APP"));
    std::vector<std::string> lines = SplitLines(ReadWholeFile("Mary Ann.APP"));
    EXPECT_EQ(lines[9], "Mary Ann Van Dyke");
    EXPECT_EQ(lines[12], "Name:               Mary Ann Van Dyke");
    EXPECT_EQ(lines.back(), ",_,Mary Ann_Van Dyke,1---,,,XA");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST_F(ApplicationFileTest, BoardNameTakesUnderscoresAfterTheFirstSave) {
    Answers.FirstName = "Alex";
    Answers.BbsName = " The Quiet Harbor ";
    SaveWithKeys();
    std::vector<std::string> first = SplitLines(ReadWholeFile("Alex.APP"));
    EXPECT_EQ(first[17], "BBS Name:            The Quiet Harbor ");
    EXPECT_EQ(first.back(), "_The_Quiet_Harbor_,_,Alex_,1---,,,XA");
    EXPECT_EQ(Answers.BbsName, "_The_Quiet_Harbor_");

    // The second save replaces the file and shows the stored, underscored name.
    SaveWithKeys();
    std::vector<std::string> second = SplitLines(ReadWholeFile("Alex.APP"));
    EXPECT_EQ(second[17], "BBS Name:           _The_Quiet_Harbor_");
    EXPECT_EQ(second.size(), first.size());
    EXPECT_EQ(second.back(), first.back());
}

TEST_F(ApplicationFileTest, ReplacesAnOlderFileAndLeavesOtherNamesAlone) {
    // An older, longer file of the same name: nothing of it may remain.
    WriteWholeFile("Alex.APP", std::string(5000, '~'));
    Answers.FirstName = "Alex";
    SaveWithKeys();
    const std::string alex = ReadWholeFile("Alex.APP");
    EXPECT_EQ(alex.find('~'), std::string::npos);
    EXPECT_EQ(SplitLines(alex)[0], "Hey Zarin, ");
    EXPECT_EQ(SplitLines(alex).back(), ",_,Alex_,1---,,,XA");

    // A new first name between saves: a second file, the first untouched.
    Answers.FirstName = "Sam";
    SaveWithKeys();
    EXPECT_EQ(ReadWholeFile("Alex.APP"), alex);
    EXPECT_EQ(SplitLines(ReadWholeFile("Sam.APP")).back(), ",_,Sam_,1---,,,XA");
}

TEST(EchoBoxTest, LinesAreFiftyCharactersWithTheLabelPadded) {
    EXPECT_EQ(EchoBoxRow("Lake Fun"), BoxRow("Lake Fun"));
    EXPECT_EQ(EchoBoxTop(), BoxTop);
    EXPECT_EQ(EchoBoxBottom(), BoxBottom);
    for (const EchoEntry& echo : EchoTable) EXPECT_EQ(EchoBoxRow(echo.FileLabel).size(), 50u) << echo.FileLabel;

    // The borders are code page 437's single-line box characters.
    std::string rule;
    for (int i = 0; i < 25; ++i) rule += "─";
    const std::string indent(23, ' ');
    EXPECT_EQ(Cp437ToUtf8(EchoBoxTop()), indent + "┌" + rule + "┐");
    EXPECT_EQ(Cp437ToUtf8(EchoBoxRow("Sysop Echo")), indent + "│Sysop Echo" + std::string(15, ' ') + "│");
    EXPECT_EQ(Cp437ToUtf8(EchoBoxBottom()), indent + "└" + rule + "┘");
}
