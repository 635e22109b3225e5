/*
 * Runs a LightbarMenu on the headless console with scripted keys and checks its item ring, the
 * cells it draws and the number it returns. Init comes first, then the items, then Draw or Run,
 * and Done empties the menu for another round. Run gives the chosen item's number, counted from 1,
 * or 0 after Escape. When the script runs out while the menu waits, Run ends in ScriptExhausted,
 * which lets a test look at the bar in mid-wait.
 */
#include "ui/menu.h"

#include <string>

#include "console_fixture.h"

namespace {

class MenuTest : public ConsoleTest {
protected:
    LightbarMenu menu{};

    void Build(int16_t column, int16_t row, int16_t width, std::initializer_list<const char*> texts) {
        menu.Init(column, row, width);
        for (const char* text : texts) menu.AddItem(text);
    }
    // Runs after tests that have already called Done or never built the menu, so Done must accept
    // an empty one.
    void TearDown() override { menu.Done(); }

    // The item the bar stands on while the menu waits: the one drawn 0x70.
    int BarRow() {
        // Only the item's first column is examined; 0 can mean "no bar" because screen rows count
        // from 1.
        for (int r = menu.Row; r < menu.Row + menu.Count; ++r)
            if (AttrAt(menu.Column, r) == 0x70) return r;
        return 0;
    }
};

const std::string Up = ExtendedKey(72), Down = ExtendedKey(80), Left = ExtendedKey(75),
                  Right = ExtendedKey(77), Home = ExtendedKey(71), End = ExtendedKey(79);

}  // namespace

TEST_F(MenuTest, InitCapsTheWidthInOrder) {
    // The width is the least of the request, 32 and 80 - column, which keeps the right frame at
    // column + width on the screen: at column 50 a request of 40 becomes 30, and the frame stands
    // in column 80.
    struct Case {
        int16_t column, width, expected;
    } cases[] = {{50, 40, 30}, {60, 30, 20}, {30, 19, 19}, {10, 33, 32}, {79, 5, 1}};
    for (const Case& c : cases) {
        LightbarMenu m{};
        m.Init(c.column, 5, c.width);
        EXPECT_EQ(m.Width, c.expected) << "column " << c.column << " width " << c.width;
        EXPECT_EQ(m.Count, 0);
        EXPECT_EQ(m.First, nullptr);
    }
}

TEST_F(MenuTest, ItemsFormARingInOrderPaddedOrCut) {
    Build(5, 3, 32, {"one", "a text that is longer than thirty-two characters", "three"});
    MenuItem* first = menu.First;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, "one" + std::string(29, ' '));
    EXPECT_EQ(first->Next->Text, "a text that is longer than thirt");
    EXPECT_EQ(first->Prev->Number, 3);
    EXPECT_EQ(first->Prev->Row, 5);
    EXPECT_EQ(first->Prev->Next, first);
    EXPECT_EQ(first->Next->Next->Prev, first->Next);
    EXPECT_EQ(first->Next->Column, 5);

    LightbarMenu single{};
    single.Init(5, 3, 10);
    single.AddItem("solo");
    // A lone item is its own neighbour on both sides, so moving the bar needs no special case.
    EXPECT_EQ(single.First->Next, single.First);
    EXPECT_EQ(single.First->Prev, single.First);
    single.Done();
}

TEST_F(MenuTest, DrawsTheBoxInTheCurrentAttributeAndTheItemsNormally) {
    Build(30, 11, 19, {"a", "b", "c", "d", "e", "f"});
    TextAttr = 0x15;
    menu.Draw();
    const std::string top = "\xDA" + std::string(19, '\xC4') + "\xBF";
    const std::string bottom = "\xC0" + std::string(19, '\xC4') + "\xD9";
    // The frame lies one cell outside the items: columns 29 and 49 around 30-48, rows 10 and 17
    // around 11-16. substr counts from 0, hence 28 for column 29.
    EXPECT_EQ(ScreenRowText(10).substr(28, 21), top);
    EXPECT_EQ(ScreenRowText(17).substr(28, 21), bottom);
    for (int r = 10; r <= 17; ++r) {
        EXPECT_EQ(AttrAt(29, r), 0x15) << "row " << r;
        EXPECT_EQ(AttrAt(49, r), 0x15) << "row " << r;
    }
    for (int r = 11; r <= 16; ++r) {
        EXPECT_EQ(CharAt(29, r), 179);
        EXPECT_EQ(CharAt(49, r), 179);
        EXPECT_EQ(CharAt(30, r), 'a' + (r - 11));
        EXPECT_EQ(AttrAt(30, r), 0x07);
        EXPECT_EQ(AttrAt(48, r), 0x07);
    }
    EXPECT_EQ(CharAt(28, 11), ' ');
    EXPECT_EQ(CharAt(50, 11), ' ');
    EXPECT_EQ(TextAttr, 0x07);
    EXPECT_EQ(menu.Current, menu.First);
}

TEST_F(MenuTest, KeysMoveTheBarAndWrap) {
    struct Case {
        std::string keys;
        int16_t expected;
    } cases[] = {
        {"\r", 1},
        {Down + "\r", 2},
        {Right + Right + "\r", 3},
        {Up + "\r", 4},
        {Left + Left + "\r", 3},
        {End + "\r", 4},
        {Down + Down + Home + "\r", 1},
        {End + Down + "\r", 1},
        {"\x1b", 0},
        {Down + Down + "\x1b", 0},
        // Keys that do nothing: letters, digits, Tab, Backspace, F1, PgUp, PgDn,
        // and a lone 0 with nothing after it.
        {"x5\t\b" + ExtendedKey(59) + ExtendedKey(73) + ExtendedKey(81) + Down + "\r", 2},
    };
    // The console is not reset between cases, so a key left over would reach the next menu; the
    // check for none left rules that out.
    for (const Case& c : cases) {
        Build(10, 5, 12, {"first", "second", "third", "fourth"});
        HeadlessType(c.keys);
        EXPECT_EQ(menu.Run(), c.expected) << "keys " << ::testing::PrintToString(c.keys);
        EXPECT_EQ(HeadlessKeysLeft(), 0u);
        menu.Done();
    }
}

TEST_F(MenuTest, OneItemMenuKeepsTheBar) {
    Build(10, 5, 12, {"only"});
    HeadlessType(Up + Down + Home + End + Left + Right + "\r");
    EXPECT_EQ(menu.Run(), 1);
}

TEST_F(MenuTest, BarIsShownWhileWaitingAndEverythingNormalAfterwards) {
    Build(10, 5, 12, {"first", "second", "third"});
    MoveCursor(7, 22);
    // With no Enter to follow, the menu is caught waiting on its second item, row 5 + 1.
    HeadlessType(Down);
    EXPECT_THROW(menu.Run(), ScriptExhausted);
    EXPECT_EQ(BarRow(), 6);
    EXPECT_EQ(AttrAt(21, 6), 0x70) << "the bar covers the whole inside of the box";

    // A second run starts again on the first item and restores the cursor.
    HeadlessType("\r");
    // The interrupted run never got to put the cursor back, so it is placed again here.
    MoveCursor(7, 22);
    EXPECT_EQ(menu.Run(), 1);
    EXPECT_EQ(BarRow(), 0);
    EXPECT_EQ(TextAttr, 0x07);
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 22);
}

TEST_F(MenuTest, DoneReleasesEverythingAndTheMenuCanBeBuiltAgain) {
    Build(10, 5, 12, {"first", "second"});
    menu.Done();
    EXPECT_EQ(menu.First, nullptr);
    menu.Done();
    Build(10, 5, 12, {"again"});
    EXPECT_EQ(menu.Count, 1);
    EXPECT_EQ(menu.First->Number, 1);
}
