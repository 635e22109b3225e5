// Telling a CTerm by its answer to the device-attributes request, with the
// keys that arrive around it.
#include <gtest/gtest.h>

#include <string>

#include "console/ansi/ansi_keys.h"
#include "console/ansi/cterm_detect.h"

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
            std::string passOn;
            CtermScanFeed(scanner, std::string_view(c.In).substr(0, split), 0, passOn);
            CtermScanFeed(scanner, std::string_view(c.In).substr(split), 1000, passOn);
            CtermScanFlush(scanner, passOn);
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
