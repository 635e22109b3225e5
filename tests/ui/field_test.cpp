#include "ui/field.h"

#include <string>

#include "console_fixture.h"

namespace {

constexpr int16_t FieldColumn = 10;
constexpr int16_t FieldRow = 7;
constexpr int Yellow = 14;
constexpr int Blue = 1;
constexpr uint8_t FieldAttr = 0x1E;  // yellow on blue
constexpr uint8_t Shade = 176;
const std::string FillText = "\xB0";

// A field at column 10 of row 7, yellow on blue, with a marker on either
// side so that a write outside the field shows.
class FieldTest : public ConsoleTest {
protected:
    std::string Edit(int16_t maxLen, char mode, std::string value) {
        Cells = maxLen;
        MoveCursor(FieldColumn - 1, FieldRow);
        PutText("<");
        MoveCursor(FieldColumn + maxLen, FieldRow);
        PutText(">");
        MoveCursor(1, 1);
        EditField(FieldColumn, FieldRow, maxLen, Yellow, Blue, FillText, mode, value);
        return value;
    }

    // The field's cells, as code page 437 bytes.
    std::string Shown() const { return ScreenRowText(FieldRow).substr(FieldColumn - 1, Cells); }

    // What every edit leaves behind: the value as plain text, no fill, the
    // cursor after it and the field's colours set.
    void ExpectFinished(const std::string& value) const {
        EXPECT_EQ(Shown(), value + std::string(Cells - value.size(), ' '));
        for (int c = FieldColumn; c < FieldColumn + Cells; ++c) EXPECT_EQ(AttrAt(c, FieldRow), FieldAttr) << c;
        EXPECT_EQ(CharAt(FieldColumn - 1, FieldRow), '<');
        EXPECT_EQ(CharAt(FieldColumn + Cells, FieldRow), '>');
        EXPECT_EQ(CursorColumn(), FieldColumn + static_cast<int>(value.size()));
        EXPECT_EQ(CursorRow(), FieldRow);
        EXPECT_EQ(TextAttr, FieldAttr);
    }

    int16_t Cells = 0;
};

const std::string Assorted = "aZ 09-'.{|}~\x7f\x80\xB0\xFF\t\x1b\x01\x1f\x0a";

struct FilterCase {
    char Mode;
    const char* Result;
};

const FilterCase FilterCases[] = {
    {'A', "aZ "},
    {'N', "09"},
    {'.', "aZ 09-'."},
    {'a', "aZ 09-'."},  // the mode letter is case-sensitive
    {'n', "aZ 09-'."},
    {'X', "aZ 09-'."},
};

}  // namespace

TEST_F(FieldTest, EachModeTakesOnlyItsOwnCharacters) {
    for (const FilterCase& c : FilterCases) {
        SCOPED_TRACE(std::string("mode ") + c.Mode);
        HeadlessReset();
        StartConsole();
        HeadlessType(Assorted + "\r");
        EXPECT_EQ(Edit(20, c.Mode, ""), c.Result);
        ExpectFinished(c.Result);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        EXPECT_FALSE(KeyWaiting());
        EXPECT_TRUE(HeadlessTones.empty()) << "ignored keys make no sound";
    }
}

TEST_F(FieldTest, FlashesFiveTimesThenShowsTheValue) {
    // A Ctrl-Break stops the editor where it stands; each pass is drawn
    // 75 ms after the one before, in yellow and black by turns.
    const struct {
        int BreakAtMs;
        uint8_t Attr;
    } passes[] = {{50, FieldAttr}, {100, 0x10}, {200, FieldAttr}, {250, 0x10}};
    for (const auto& pass : passes) {
        SCOPED_TRACE("break at " + std::to_string(pass.BreakAtMs));
        HeadlessReset();
        StartConsole();
        HeadlessBreakAt(pass.BreakAtMs);
        EXPECT_EQ(EndStatusOf([this] { Edit(4, 'A', "ab"); }), 255);
        EXPECT_EQ(Shown(), std::string(4, static_cast<char>(Shade)));
        for (int c = FieldColumn; c < FieldColumn + 4; ++c) EXPECT_EQ(AttrAt(c, FieldRow), pass.Attr);
    }

    HeadlessReset();
    StartConsole();
    HeadlessType("\r");
    EXPECT_EQ(Edit(4, 'A', "ab"), "ab");
    EXPECT_EQ(HeadlessNowMs(), 300) << "four pauses of 75 ms";
    ExpectFinished("ab");
}

TEST_F(FieldTest, ImmediateEnterOnAnEmptyFieldLeavesBlanks) {
    HeadlessType("\r");
    EXPECT_EQ(Edit(6, '.', ""), "");
    ExpectFinished("");
}

TEST_F(FieldTest, AFullValueIsTakenWithoutAKey) {
    HeadlessType("Q\r");
    EXPECT_EQ(Edit(2, 'A', "TX"), "TX");
    ExpectFinished("TX");
    EXPECT_EQ(HeadlessNowMs(), 300) << "the flash still runs";
    EXPECT_EQ(GetKey(), 'Q') << "the keys are left for the next field";
}

TEST_F(FieldTest, ALongerValueIsCutToTheFieldWithoutAKey) {
    HeadlessType("Q");
    EXPECT_EQ(Edit(5, '.', "ABCDEFGH"), "ABCDE");
    ExpectFinished("ABCDE");
    EXPECT_EQ(GetKey(), 'Q');
}

TEST_F(FieldTest, FillingTheLastCellEndsTheEdit) {
    HeadlessType("abcd");
    EXPECT_EQ(Edit(3, 'A', ""), "abc");
    ExpectFinished("abc");
    EXPECT_EQ(GetKey(), 'd');

    HeadlessReset();
    StartConsole();
    HeadlessType("1y");
    EXPECT_EQ(Edit(1, 'A', ""), "y") << "a one-cell field takes one accepted key";
    ExpectFinished("y");

    HeadlessReset();
    StartConsole();
    HeadlessType("e\r");
    EXPECT_EQ(Edit(5, 'A', "abcd"), "abcde") << "typing goes on after a shown value";
    ExpectFinished("abcde");
    EXPECT_EQ(GetKey(), '\r');
}

TEST_F(FieldTest, BackspaceTakesBackTheLastCharacter) {
    HeadlessType("\b\bX\r");
    EXPECT_EQ(Edit(5, 'A', "abc"), "aX");
    ExpectFinished("aX");

    HeadlessReset();
    StartConsole();
    HeadlessType("\b\bX\b\bY\r");
    EXPECT_EQ(Edit(5, 'A', ""), "Y") << "Backspace on the first cell changes nothing";
    ExpectFinished("Y");

    HeadlessReset();
    StartConsole();
    HeadlessType("  ab \r");
    EXPECT_EQ(Edit(8, 'A', ""), "  ab ") << "blanks are kept as typed";
}

TEST_F(FieldTest, CtrlXClearsRightToLeftOneStepPerCellAndOneMore) {
    HeadlessType("\x18\r");
    EXPECT_EQ(Edit(5, 'A', "abc"), "");
    EXPECT_EQ(HeadlessNowMs(), 300 + 4 * 5);
    ExpectFinished("");

    // Stopped before Enter: only fill is left, and the cursor is back on the
    // first cell, where the "^C" lands.
    HeadlessReset();
    StartConsole();
    HeadlessType("\x18");
    HeadlessBreakAt(400);
    EXPECT_EQ(EndStatusOf([this] { Edit(5, 'A', "abc"); }), 255);
    EXPECT_EQ(Shown(), "^C" + std::string(3, static_cast<char>(Shade)));

    HeadlessReset();
    StartConsole();
    HeadlessType("\x18" "ab\r");
    EXPECT_EQ(Edit(5, 'A', ""), "ab") << "on an empty field it takes one step and changes nothing";
    EXPECT_EQ(HeadlessNowMs(), 300 + 5);
    ExpectFinished("ab");
}

TEST_F(FieldTest, ExtendedKeysAreIgnoredWhole) {
    // Their scan codes are letters and digits the filter would otherwise take:
    // Home G, Up H, Left K, Right M, End O, Down P, Delete S, F1 ';'.
    std::string keys;
    for (int scan : {71, 72, 75, 77, 79, 80, 83, 59}) keys += ExtendedKey(static_cast<uint8_t>(scan));
    HeadlessType("ab" + keys + "c\r");
    EXPECT_EQ(Edit(10, '.', ""), "abc");
    ExpectFinished("abc");
}

TEST_F(FieldTest, KeysTypedDuringTheFlashAreHandledInOrder) {
    HeadlessTypeAt(20, "ab");
    HeadlessTypeAt(100, ExtendedKey(75));
    HeadlessTypeAt(160, "\bc");
    HeadlessTypeAt(290, "d\r");
    EXPECT_EQ(Edit(10, 'A', ""), "acd");
    EXPECT_EQ(HeadlessNowMs(), 300);
    ExpectFinished("acd");
}

TEST_F(FieldTest, TheCursorWaitsWhereTheNextCharacterGoes) {
    struct Case {
        std::string value;
        int column;
    } cases[] = {{"", 10}, {"ab", 12}};
    for (const Case& c : cases) {
        std::string value = c.value;
        EXPECT_THROW(EditField(10, 5, 6, 7, 1, "\xB0", 'A', value), ScriptExhausted);
        EXPECT_EQ(CursorColumn(), c.column) << "value '" << c.value << "'";
        EXPECT_EQ(CursorRow(), 5);
    }
}
