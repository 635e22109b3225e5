/*
 * Builds answer records, turns each into a letter through the fixture's Letter, and has
 * ReadApplicationLetter take the answers back out, so writer and reader are held to one layout.
 * The other cases feed it an empty record, a letter with a door's line in front, plain messages
 * and damaged letters. Records pass from Typical, changed where a case needs it, to
 * ExpectSameAnswers, which compares what was read with what was written.
 */
#include "hub/application_letter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "answers/answers.h"
#include "appfile/application_file.h"
#include "appfile/checked_file.h"
#include "appfile/nodelist.h"
#include "hub_folders.h"

namespace {

AnswersRecord Typical() {
    AnswersRecord a;
    a.BbsName = "The Quiet Harbor";
    a.FirstName = "Alex";
    a.LastName = "Sampleton";
    a.Address = "12 Dock Rd. #4";
    a.City = "Millbrook";
    a.State = "TX";
    a.Zip = "75001";
    a.ZipPlus4 = "0420";
    a.Handle = "Harbormaster";
    a.VoiceArea = "214";
    a.VoiceExchange = "555";
    a.VoiceLine = "1999";
    a.BbsArea = "214";
    a.BbsExchange = "555";
    a.BbsLine = "2000";
    a.BirthMonth = "07";
    a.BirthDay = "04";
    a.BirthYear = "71";
    a.ModemSpeed = "9600";
    a.BbsSoftware = "Telegard";
    a.AcceptsMail24h = "Y";
    a.Mailer = "FrontDoor";
    a.Tosser = "Squish";
    a.SupportsV32b = "Y";
    a.SupportsV42b = "Y";
    a.SupportsMnp = "N";
    a.UserCount = "312";
    // The trailing space has to come back too, since the comparison is exact: a reader that
    // trimmed the value to "3" would fail.
    a.YearsAsSysop = "3 ";
    a.WantsBreGame = "Y";
    for (std::string& echo : a.EchoChoices) echo.assign(1, 'N');
    // Entries 0 and 16 are rows 1 and 17; with a "Y" at both ends and "N" between, choices read
    // one row off do not match.
    a.EchoChoices[0] = "Y";
    a.EchoChoices[16] = "Y";
    return a;
}

// What the letter carries of the answers: those it writes.
void ExpectSameAnswers(const AnswersRecord& read, const AnswersRecord& written) {
    // Pointers to members let one loop compare the fields by name. An answer missing from this
    // list goes unchecked, and a failure prints only the index, so "field 4" is City.
    const std::string AnswersRecord::*fields[] = {
        &AnswersRecord::BbsName,      &AnswersRecord::FirstName,     &AnswersRecord::LastName,
        &AnswersRecord::Address,      &AnswersRecord::City,          &AnswersRecord::State,
        &AnswersRecord::Zip,          &AnswersRecord::ZipPlus4,      &AnswersRecord::Handle,
        &AnswersRecord::VoiceArea,    &AnswersRecord::VoiceExchange, &AnswersRecord::VoiceLine,
        &AnswersRecord::BbsArea,      &AnswersRecord::BbsExchange,   &AnswersRecord::BbsLine,
        &AnswersRecord::BirthMonth,   &AnswersRecord::BirthDay,      &AnswersRecord::BirthYear,
        &AnswersRecord::ModemSpeed,   &AnswersRecord::BbsSoftware,   &AnswersRecord::AcceptsMail24h,
        &AnswersRecord::Mailer,       &AnswersRecord::Tosser,        &AnswersRecord::SupportsV32b,
        &AnswersRecord::SupportsV42b, &AnswersRecord::SupportsMnp,   &AnswersRecord::UserCount,
        &AnswersRecord::YearsAsSysop, &AnswersRecord::WantsBreGame,
    };
    for (size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(read.*fields[i], written.*fields[i]) << "field " << i;
    // The echo choices are elements of an array, which the pointers above cannot reach, so they
    // get their own loop.
    for (int i = 0; i < EchoCount; ++i) EXPECT_EQ(read.EchoChoices[i], written.EchoChoices[i]) << "echo " << i;
}

using ApplicationLetterTest = HubFolderTest;

TEST_F(ApplicationLetterTest, EveryAnswerComesBackFromTheSavedLetter) {
    AnswersRecord commas = Typical();
    commas.City = "Fort Worth, East";  // a comma in the city: state and zip from the right
    commas.BbsName = "A, B and C";
    commas.AcceptsMail24h = "N";
    commas.SupportsV32b = "N";
    commas.WantsBreGame = "N";
    AnswersRecord allEchoes = Typical();
    for (std::string& echo : allEchoes.EchoChoices) echo.assign(1, 'Y');
    allEchoes.ModemSpeed = "2400";
    const AnswersRecord cases[] = {Typical(), commas, allEchoes};
    for (const AnswersRecord& written : cases) {
        SCOPED_TRACE(written.City);
        ApplicationLetter letter = ReadApplicationLetter(Letter(written));
        // ASSERT ends the test here, because comparing the answers of an unrecognised letter would
        // only bury the cause under failed fields.
        ASSERT_TRUE(letter.Recognised);
        ExpectSameAnswers(letter.Answers, written);
        std::string listed = written.BbsName;
        // ToNodelistName changes its argument in place, hence the copy; "The Quiet Harbor" becomes
        // "The_Quiet_Harbor". The comma added below stops a longer name with the same beginning
        // from matching.
        ToNodelistName(listed);
        EXPECT_EQ(letter.NodelistLine.rfind(listed + ",", 0), 0u) << letter.NodelistLine;
        // Its fields as the segment wants them, commas in answers or not.
        std::string fields = LetterNodelistLine(letter);
        // Six commas part the seven fixed fields, and each "Y" among the three modem answers adds
        // one more: Typical has V32b and V42b, so 8, while the record with commas keeps only V42b,
        // so 7. A comma leaking out of an answer would raise the count.
        EXPECT_EQ(std::count(fields.begin(), fields.end(), ','), 6 + (written.SupportsV32b == "Y") +
                                                                   (written.SupportsV42b == "Y") +
                                                                   (written.SupportsMnp == "Y"))
            << fields;
        EXPECT_TRUE(letter.DoorNote.empty());
    }
}

TEST_F(ApplicationLetterTest, EmptyAnswersStillMakeALetter) {
    AnswersRecord empty;
    ApplicationLetter letter = ReadApplicationLetter(Letter(empty));
    EXPECT_TRUE(letter.Recognised);
    // The joining characters stay when the answers are empty: "_" between city and state and
    // between the names, "1---" for the phone number.
    EXPECT_EQ(letter.NodelistLine, ",_,_,1---,,,XA");
    EXPECT_EQ(letter.Answers.FirstName, "");
    // An empty yes/no answer comes back as "N", not as empty, so ExpectSameAnswers would not hold
    // for this record.
    EXPECT_EQ(letter.Answers.AcceptsMail24h, "N");
}

TEST_F(ApplicationLetterTest, ANetmailsTextWithTheDoorsFirstLine) {
    std::string text = Letter(Typical());
    std::string netmail = "Saved by the door on node 2, record 42 as 42/Alex.APP\r";
    // Dropping each line feed leaves lines ended by a bare carriage return, unlike the saved
    // file's pairs.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\n') netmail += text[i];
    ApplicationLetter letter = ReadApplicationLetter(netmail);
    EXPECT_TRUE(letter.Recognised);
    EXPECT_EQ(letter.DoorNote, "Saved by the door on node 2, record 42 as 42/Alex.APP");
    EXPECT_EQ(letter.Answers.BbsName, "The Quiet Harbor");
    // The note is 53 characters, the carriage return is the 54th and the "H" that opens the letter
    // the 55th: Text keeps the door's line though DoorNote holds it as well.
    EXPECT_EQ(letter.Text.substr(0, 55), "Saved by the door on node 2, record 42 as 42/Alex.APP\rH");
}

// No fixture is needed for literal texts, and gtest does not let TEST and TEST_F share a suite
// name, so this suite's name differs.
TEST(ApplicationLetter, OtherTextIsPlainText) {
    // The last two have lines that look like a letter's labels; a label or two must not be enough
    // to be recognised.
    const char* const texts[] = {"", "Hi Zarin,\r\rplease give me a node number.\r", "Name:               Bob\r",
                                 "BBS Name:           X\rName:               Bob\r"};
    for (const char* text : texts) {
        ApplicationLetter letter = ReadApplicationLetter(text);
        EXPECT_FALSE(letter.Recognised) << text;
    }
    // A pair, a lone line feed and a lone carriage return each become one carriage return, and the
    // unended last line gains one.
    EXPECT_EQ(ReadApplicationLetter("a\r\nb\nc\rd").Text, "a\rb\rc\rd\r");
}

// Any bytes at all: read without a fault, and every field out of the text.
TEST_F(ApplicationLetterTest, ScrambledLettersAreReadSafely) {
    const std::string letter = Letter(Typical());
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 2000; ++round) {
        // The + 1 lets the cut fall anywhere from an empty text to the whole letter.
        std::string text = letter.substr(0, random() % (letter.size() + 1));
        // Up to seven bytes are overwritten; the test for empty keeps the modulo below from
        // dividing by zero.
        for (int flips = static_cast<int>(random() % 8); flips > 0 && !text.empty(); --flips)
            text[random() % text.size()] = static_cast<char>(random());
        ApplicationLetter read = ReadApplicationLetter(text);
        // With a text cut to nothing, both limits are 0, so the city and the nodelist line must be
        // empty too.
        EXPECT_LE(read.Answers.City.size(), text.size());
        EXPECT_LE(read.NodelistLine.size(), text.size());
    }
}

}  // namespace
