#include "appfile/nodelist.h"

#include "console_fixture.h"

using NodelistTest = ConsoleTest;

TEST(ToNodelistNameTest, BlanksBecomeUnderscoresWhereverTheyStand) {
    struct Case {
        std::string In, Out;
    } cases[] = {
        {"", ""},
        {"The Quiet Harbor", "The_Quiet_Harbor"},
        {"  Edge  ", "__Edge__"},
        {" ", "_"},
        {"NoBlanks", "NoBlanks"},
        {"Already_Done", "Already_Done"},
        {"Tab\tStays", "Tab\tStays"},
    };
    for (const Case& c : cases) {
        std::string text = c.In;
        ToNodelistName(text);
        EXPECT_EQ(text, c.Out) << "from \"" << c.In << "\"";
        ToNodelistName(text);
        EXPECT_EQ(text, c.Out) << "a second pass changes nothing";
    }
}

TEST(NodelistSpeedTest, ListedSpeedsOnlyAndTheFastOnesAs9600) {
    struct Case {
        const char* Answer;
        const char* Written;
    } cases[] = {
        {"14400", "9600"}, {"19200", "9600"}, {"28800", "9600"}, {"9600", "9600"},
        {"4800", "4800"},  {"2400", "2400"},  {"1200", "1200"},  {"38400", ""},
        {"300", ""},       {"", ""},          {"09600", ""},     {"960", ""},
        {"14400 ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NodelistSpeed(c.Answer), c.Written) << "for \"" << c.Answer << "\"";
}

// One-letter answers are assigned as characters: GCC 12 at -O3 reports a
// false overlap (-Wrestrict, GCC bug 105329) inside std::string for an
// assignment from a one-letter string literal.
TEST_F(NodelistTest, TheExampleBoard) {
    Answers.BbsName = "The Quiet Harbor";
    Answers.City = "Millbrook";
    Answers.State = "TX";
    Answers.FirstName = "Alex";
    Answers.LastName = "Sampleton";
    Answers.BbsArea = "214";
    Answers.BbsExchange = "555";
    Answers.BbsLine = "2000";
    Answers.ModemSpeed = "14400";
    Answers.AcceptsMail24h = 'Y';
    Answers.SupportsV32b = 'y';
    Answers.SupportsV42b = 'Y';
    Answers.SupportsMnp = 'N';
    EXPECT_EQ(NodelistEntry(), "The_Quiet_Harbor,Millbrook_TX,Alex_Sampleton,1-214-555-2000,9600,CM,XA,V32b,V42b");
    EXPECT_EQ(Answers.BbsName, "The_Quiet_Harbor") << "the stored answer itself changes";
    EXPECT_EQ(Answers.City, "Millbrook");
}

TEST_F(NodelistTest, EmptyAnswersGiveOnlyTheSeparators) {
    EXPECT_EQ(NodelistEntry(), ",_,_,1---,,,XA");
}

TEST_F(NodelistTest, OnlyTheBoardNameTakesUnderscores) {
    Answers.BbsName = " Lone Pine ";
    Answers.City = "Glen Haven";
    Answers.State = "TX";
    Answers.FirstName = "Mary Ann";
    Answers.LastName = "Van Dyke";
    EXPECT_EQ(NodelistEntry(), "_Lone_Pine_,Glen Haven_TX,Mary Ann_Van Dyke,1---,,,XA");
    EXPECT_EQ(Answers.FirstName, "Mary Ann");
}

TEST_F(NodelistTest, FlagsKeepTheirOrderAndBothCasesCount) {
    struct Case {
        const char *Speed, *Mail, *V32, *V42, *Mnp, *Tail;
    } cases[] = {
        {"38400", "N", "", "", "y", ",1-1-2-3,,,XA,MNP"},
        {"9600", "N", "n", "N", "y", ",1-1-2-3,9600,,XA,MNP"},
        {"2400", "y", "Y", "y", "Y", ",1-1-2-3,2400,CM,XA,V32b,V42b,MNP"},
        {"1200", "Y", "y", "Y", "y", ",1-1-2-3,1200,CM,XA,V32b,V42b,MNP"},
        {"4800", "YES", "yy", " Y", "X", ",1-1-2-3,4800,,XA"},
    };
    for (const Case& c : cases) {
        Answers = AnswersRecord{};
        Answers.BbsArea = '1';
        Answers.BbsExchange = '2';
        Answers.BbsLine = '3';
        Answers.ModemSpeed = c.Speed;
        Answers.AcceptsMail24h = c.Mail;
        Answers.SupportsV32b = c.V32;
        Answers.SupportsV42b = c.V42;
        Answers.SupportsMnp = c.Mnp;
        EXPECT_EQ(NodelistEntry(), std::string(",_,_") + c.Tail) << "speed " << c.Speed;
    }
}
