#include "screens/application_form.h"

#include <string>
#include <vector>

#include "screens/main_banner.h"
#include "console_fixture.h"
#include "expected_screen.h"

namespace {

using FormTest = ConsoleTest;

struct FormField {
    std::string AnswersRecord::*Value;
    int Column;
    int Row;
    int Width;
    const char* Typed;   // keys for the first run (rejected ones included)
    const char* Stored;  // what those keys leave in the answers
};

// The thirty fields in their order of editing. The keys test each field's
// filter and width: a full field moves on without Enter.
const FormField Fields[30] = {
    {&AnswersRecord::BbsName, 21, 11, 52, "The Quiet Harbor1\r", "The Quiet Harbor"},
    {&AnswersRecord::FirstName, 21, 12, 20, "Alex\r", "Alex"},
    {&AnswersRecord::LastName, 53, 12, 20, "O'Sample-ton\r", "OSampleton"},
    {&AnswersRecord::Address, 21, 13, 52, "12 Main St., Apt #4\r", "12 Main St., Apt #4"},
    {&AnswersRecord::City, 21, 14, 21, "Millbrook\r", "Millbrook"},
    {&AnswersRecord::State, 50, 14, 2, "TX", "TX"},
    {&AnswersRecord::Zip, 63, 14, 5, "7a5001", "75001"},
    {&AnswersRecord::ZipPlus4, 69, 14, 4, "1234", "1234"},
    {&AnswersRecord::Handle, 21, 15, 21, "Harbor Master\r", "Harbor Master"},
    {&AnswersRecord::CoSysop, 53, 15, 20, "Jo\r", "Jo"},
    {&AnswersRecord::VoiceArea, 22, 16, 3, "214", "214"},
    {&AnswersRecord::VoiceExchange, 26, 16, 3, "5 55", "555"},
    {&AnswersRecord::VoiceLine, 30, 16, 4, "1000", "1000"},
    {&AnswersRecord::BbsArea, 46, 16, 3, "214", "214"},
    {&AnswersRecord::BbsExchange, 50, 16, 3, "555", "555"},
    {&AnswersRecord::BbsLine, 54, 16, 4, "2000", "2000"},
    {&AnswersRecord::BirthMonth, 21, 17, 2, "7\r", "7"},
    {&AnswersRecord::BirthDay, 24, 17, 2, "04", "04"},
    {&AnswersRecord::BirthYear, 27, 17, 2, "68", "68"},
    {&AnswersRecord::ModemSpeed, 43, 17, 5, "9600\r", "9600"},
    {&AnswersRecord::BbsSoftware, 63, 17, 10, "Wildcat\r", "Wildcat"},
    {&AnswersRecord::AcceptsMail24h, 44, 18, 1, "Y", "Y"},
    {&AnswersRecord::Mailer, 59, 18, 14, "FrontDoor\r", "FrontDoor"},
    {&AnswersRecord::Tosser, 27, 19, 13, "Squish\r", "Squish"},
    {&AnswersRecord::SupportsV32b, 71, 19, 1, "y", "y"},
    {&AnswersRecord::SupportsV42b, 39, 20, 1, "1N", "N"},
    {&AnswersRecord::SupportsMnp, 71, 20, 1, " ", " "},
    {&AnswersRecord::UserCount, 41, 21, 6, "~1,200\r", "1,200"},
    {&AnswersRecord::YearsAsSysop, 41, 22, 2, "3+", "3+"},
    {&AnswersRecord::WantsBreGame, 45, 23, 1, "?", "?"},
};

struct Label {
    int Column;
    int Row;
    const char* Text;
};

const Label Labels[] = {
    {9, 11, "BBS Name   :"},
    {9, 12, "First Name :"},
    {42, 12, "Last Name:"},
    {9, 13, "Address    :"},
    {9, 14, "City       :"},
    {43, 14, "State:"},
    {53, 14, "Zip Code:"},
    {9, 15, "Handle     :"},
    {43, 15, "Co-SysOp:"},
    {9, 16, "Voice Phone:"},
    {35, 16, "BBS Phone"},
    {9, 17, "Birthdate  :"},
    {30, 17, "Modem Speed:"},
    {49, 17, "BBS Software:"},
    {9, 18, "Do You Accept Mail 24 Hours A Day?"},
    {46, 18, "Mailer Type:"},
    {9, 19, "Mail Tosser Type:"},
    {41, 19, "Does Your Modem Support V32B?"},
    {9, 20, "Does Your modem support V42B?"},
    {41, 20, "Does Your Modem Support MNP?"},
    {9, 21, "How Many Users Are on your BBS?"},
    {9, 22, "How Long Have You Been A SysOp?"},
    {43, 22, "Years"},
    {9, 23, "Do you want in the BRE league game?"},
};

const Label Separators[] = {
    {68, 14, "-"}, {21, 16, "("}, {25, 16, ")"}, {29, 16, "-"}, {45, 16, "("},
    {49, 16, ")"}, {53, 16, "-"}, {23, 17, "/"}, {26, 17, "/"},
};

constexpr uint8_t Template = 0x1F;  // white on blue
constexpr uint8_t Field = 0x17;     // light grey on blue
// Thirty flashes before the prompt starts.
constexpr int64_t PromptAtMs = 30 * FlashMs;

// The banner's colour is drawn at random: take it from the screen, after
// checking that it is one of the banner's colours on black.
uint8_t BannerAttr() {
    uint8_t attr = AttrAt(1, 1);
    EXPECT_EQ(attr & 0xF0, 0) << "banner background";
    EXPECT_GE(attr & 0x0F, 1);
    EXPECT_LE(attr & 0x0F, 14);
    return attr;
}

// The finished form with these values in its fields, as it stands while the
// prompt waits: scrolled up two rows, the prompt under the box.
ExpectedScreen FinishedForm(const std::vector<std::string>& values) {
    ExpectedScreen e = BlankScreen(0x07);
    uint8_t banner = BannerAttr();
    for (int line = 0; line < MainBannerLines; ++line) Put(e, 1, line + 1, MainBanner[line], banner);
    for (int row = 9; row <= 24; ++row) PutRun(e, 1, row, 79, ' ', Template);
    PutRun(e, 7, 9, 68, '\xDC', Template);
    for (int row = 10; row <= 24; ++row) {
        Put(e, 7, row, "\xDB", Template);
        Put(e, 74, row, "\xDB", Template);
    }
    PutRun(e, 8, 24, 66, '\xDC', Template);
    for (const Label& label : Labels) Put(e, label.Column, label.Row, label.Text, Template);
    for (const Label& separator : Separators)
        Put(e, separator.Column, separator.Row, separator.Text, Template);
    for (size_t i = 0; i < 30; ++i) {
        const FormField& f = Fields[i];
        PutRun(e, f.Column, f.Row, f.Width, ' ', Field);
        Put(e, f.Column, f.Row, values[i], Field);
    }
    ScrollUp(e, Field);
    ScrollUp(e, Field);
    PutPrompt(e, 1);
    PutBreakMark(e, 1);
    return e;
}

std::vector<std::string> StoredValues() {
    std::vector<std::string> values;
    for (const FormField& f : Fields) values.push_back(f.Stored);
    return values;
}

}  // namespace

TEST_F(FormTest, ThirtyEntersLeaveEveryFieldEmptyWithTheSeparatorsDrawn) {
    HeadlessType(std::string(30, '\r'));
    ASSERT_TRUE(RunUntilPrompt(RunApplicationForm, PromptAtMs));
    EXPECT_TRUE(ScreenMatches(FinishedForm(std::vector<std::string>(30))));
    for (const FormField& f : Fields) EXPECT_EQ(Answers.*f.Value, "");
}

TEST_F(FormTest, TypedAnswersAreFilteredStoredAndShown) {
    for (const FormField& f : Fields) HeadlessType(f.Typed);
    ASSERT_TRUE(RunUntilPrompt(RunApplicationForm, PromptAtMs));
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_TRUE(ScreenMatches(FinishedForm(StoredValues())));
    for (const FormField& f : Fields)
        EXPECT_EQ(Answers.*f.Value, f.Stored) << "field at " << f.Column << "," << f.Row;
    EXPECT_EQ(Answers.OtherNets, "");
    EXPECT_EQ(Answers.EchoChoices[0], "");
}

// On a later run the stored values stand in their fields: a full one is
// taken after its flash without a key, a shorter one waits for keys that
// add to it or clear it.
TEST_F(FormTest, ASecondRunShowsTheStoredValuesAndPassesFullOnes) {
    for (const FormField& f : Fields) Answers.*f.Value = f.Stored;
    std::vector<std::string> expected = StoredValues();
    int64_t clearMs = 0;
    for (size_t i = 0; i < 30; ++i) {
        const FormField& f = Fields[i];
        if (static_cast<int>(std::string(f.Stored).size()) == f.Width) continue;
        if (f.Value == &AnswersRecord::BbsName) {
            HeadlessType(" BBS\r");
            expected[i] = "The Quiet Harbor BBS";
        } else if (f.Value == &AnswersRecord::FirstName) {
            HeadlessType("\x18Sam\r");  // Ctrl-X: five erase steps, 5 ms apart
            clearMs = 5 * 5;
            expected[i] = "Sam";
        } else {
            HeadlessType("\r");
        }
    }
    ASSERT_TRUE(RunUntilPrompt(RunApplicationForm, PromptAtMs + clearMs));
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_TRUE(ScreenMatches(FinishedForm(expected)));
    for (size_t i = 0; i < 30; ++i) EXPECT_EQ(Answers.*Fields[i].Value, expected[i]);
}

TEST_F(FormTest, TheFormEndsWithTheFadeAndLeavesTheStartUpAttribute) {
    HeadlessType(std::string(30, '\r') + "\r");
    RunApplicationForm();
    EXPECT_EQ(HeadlessKeysLeft(), 0u);
    EXPECT_TRUE(PaletteFaded());
    EXPECT_EQ(TextAttr, StartupAttr);
    EXPECT_EQ(ScreenRowTrimmed(23), "") << "the fade's reset cleared the screen";
}
