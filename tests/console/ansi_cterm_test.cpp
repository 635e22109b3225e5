// Telling a CTerm by its answer to the device-attributes request, with the
// keys that arrive around it.
#include <gtest/gtest.h>

#include <string>

#include "console/ansi/ansi_keys.h"
#include "console/ansi/cterm_detect.h"

namespace {

// What a scanner passes on of `in` fed in two pieces, split at `split`.
std::string ScanInTwo(CtermReplyScanner& scanner, const std::string& in, size_t split) {
    std::string passOn;
    CtermScanFeed(scanner, std::string_view(in).substr(0, split), 0, passOn);
    CtermScanFeed(scanner, std::string_view(in).substr(split), 1000, passOn);
    CtermScanFlush(scanner, passOn);
    return passOn;
}

}  // namespace

TEST(CtermDetect, QueryBytes) { EXPECT_STREQ(CtermQuery, "\033[c"); }

TEST(CtermDetect, RepliesInEverySplitWithKeysAround) {
    struct Case {
        const char* Name;
        std::string In;
        bool Found;
        const char* Version;
        bool Other;
        std::string PassOn;
    };
    const Case cases[] = {
        {"CTerm", "\033[=67;84;101;114;109;1;316c", true, "1.316", false, ""},
        {"CTerm with keys around", "ab\033[=67;84;101;114;109;1;213c\033[Ax", true, "1.213", false, "ab\033[Ax"},
        {"CTerm without a version", "\033[=67;84;101;114;109c", true, "", false, ""},
        {"a VT reply", "\033[?1;0cq", false, "", true, "q"},
        {"another = reply", "\033[=1;2c", false, "", true, ""},
        {"no reply, only keys", "hi\033[B\033OP\r", false, "", false, "hi\033[B\033OP\r"},
        {"escape then a reply", "\033\033[=67;84;101;114;109;1;3c", true, "1.3", false, "\033"},
        {"an overlong would-be reply", "\033[=" + std::string(60, '1') + "c", false, "", false,
         "\033[=" + std::string(60, '1') + "c"},
    };
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.In.size(); ++split) {
            CtermReplyScanner scanner;
            std::string passOn = ScanInTwo(scanner, c.In, split);
            EXPECT_EQ(scanner.Found, c.Found) << c.Name << " split at " << split;
            EXPECT_EQ(scanner.Version, c.Version) << c.Name;
            EXPECT_EQ(scanner.OtherReply, c.Other) << c.Name;
            EXPECT_EQ(passOn, c.PassOn) << c.Name << " split at " << split;
        }
    }
}

TEST(CtermDetect, HeldBytesAreGivenUpAtTheirDeadline) {
    CtermReplyScanner scanner;
    std::string passOn;
    CtermScanFeed(scanner, "\033", 5000, passOn);
    EXPECT_EQ(passOn, "");
    EXPECT_EQ(CtermScanDeadlineUs(scanner), 5000 + AnsiEscapeWaitUs) << "a lone Escape is not held long";
    CtermScanFeed(scanner, "[=67", 6000, passOn);
    EXPECT_EQ(CtermScanDeadlineUs(scanner), 5000 + CtermReplyWaitUs) << "a reply begun may take its time";
    // The rest never comes: what was held goes on, and then a key.
    CtermScanFeed(scanner, "z", 5000 + CtermReplyWaitUs, passOn);
    EXPECT_EQ(passOn, "\033[=67z");
    EXPECT_EQ(CtermScanDeadlineUs(scanner), -1);
    EXPECT_FALSE(scanner.Found);
}

TEST(CtermDetect, StraightToTheKeyDecoderALateEscapeStaysEscape) {
    CtermReplyScanner scanner;
    AnsiKeyDecoder keys;
    AnsiKeyEvents events;
    // Escape, then nothing for 80 ms, then x: Escape and x, not Alt-X.
    CtermScanFeed(scanner, "\033", 1000, keys, events);
    CtermScanFeed(scanner, "x", 81000, keys, events);
    EXPECT_EQ(events.Keys, "\033x");
    // An arrow and a reply in the same read: the arrow, and the version.
    events = {};
    CtermScanFeed(scanner, "\033[B\033[=67;84;101;114;109;1;316c", 200000, keys, events);
    EXPECT_EQ(events.Keys, std::string("\0", 1) + "P");
    EXPECT_TRUE(scanner.Found);
    EXPECT_EQ(scanner.Version, "1.316");
    // Escape held when scanning stops: flushed, and lone once its time is up.
    events = {};
    CtermScanFeed(scanner, "\033", 300000, keys, events);
    CtermScanFlush(scanner, keys, events);
    AnsiKeyExpire(keys, 300000 + AnsiEscapeWaitUs, events);
    EXPECT_EQ(events.Keys, "\033");
}

// The other answers the link asks for: where the cursor is, and a CTerm's
// settings (answered, or refused), in every split, with keys around them.
TEST(CtermDetect, PositionAndSettingAnswersInEverySplit) {
    struct Case {
        const char* Name;
        std::string In;
        unsigned Positions;
        int Row, Column;
        unsigned Settings;
        int StatusType, SpeedIndex;
        std::string PassOn;
    };
    const Case cases[] = {
        {"SyncTERM's 24 rows", "\033[24;80R", 1, 24, 80, 0, -1, -1, ""},
        {"a position among keys", "a\033[25;80R\033[Bz", 1, 25, 80, 0, -1, -1, "a\033[Bz"},
        {"a position without a column", "\033[7R", 1, 7, 1, 0, -1, -1, ""},
        {"the status line's type", "\033P1$r1$~\033\\", 0, 0, 0, 1, 1, -1, ""},
        {"the emulated speed", "\033P1$r;6*r\033\\", 0, 0, 0, 1, -1, 6, ""},
        {"both and a position, as SyncTERM sends them",
         "\033P1$r1$~\033\\\033P1$r;0*r\033\\\033[25;80R", 1, 25, 80, 2, 1, 0, ""},
        {"a setting refused", "\033P0$r\033\\", 0, 0, 0, 1, -1, -1, ""},
        {"Alt-P is a key", "\033Px", 0, 0, 0, 0, -1, -1, "\033Px"},
        {"an arrow is a key", "\033[A", 0, 0, 0, 0, -1, -1, "\033[A"},
        {"a setting with a control in it", "\033P1$r\r1$~\033\\", 0, 0, 0, 0, -1, -1, "\033P1$r\r1$~\033\\"},
    };
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.In.size(); ++split) {
            CtermReplyScanner scanner;
            std::string passOn = ScanInTwo(scanner, c.In, split);
            EXPECT_EQ(scanner.Positions, c.Positions) << c.Name << " split at " << split;
            if (c.Positions > 0) {
                EXPECT_EQ(scanner.PositionRows[c.Positions - 1], c.Row) << c.Name;
                EXPECT_EQ(scanner.PositionColumns[c.Positions - 1], c.Column) << c.Name;
            }
            EXPECT_EQ(scanner.Settings, c.Settings) << c.Name << " split at " << split;
            EXPECT_EQ(scanner.StatusDisplayType, c.StatusType) << c.Name;
            EXPECT_EQ(scanner.SpeedIndex, c.SpeedIndex) << c.Name;
            EXPECT_EQ(passOn, c.PassOn) << c.Name << " split at " << split;
        }
    }
    EXPECT_EQ(SpeedIndexBitsPerSecond(6), 9600);
    EXPECT_EQ(SpeedIndexBitsPerSecond(0), 0);
    EXPECT_EQ(SpeedIndexBitsPerSecond(12), 0);
}
