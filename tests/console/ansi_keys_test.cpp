// Keys from an ANSI-BBS terminal: what each byte sequence gives the program.
#include <gtest/gtest.h>

#include <string>

#include "console/ansi/ansi_keys.h"

namespace {

std::string Ext(int scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }

// Feeds all bytes at one moment, then lets the pending escape expire.
AnsiKeyEvents Decode(std::string_view bytes) {
    AnsiKeyDecoder decoder;
    AnsiKeyEvents events;
    for (char c : bytes) AnsiKeyFeed(decoder, static_cast<uint8_t>(c), 1000, events);
    AnsiKeyExpire(decoder, 1000 + AnsiSequenceWaitUs, events);
    return events;
}

struct KeyCase {
    const char* Name;
    std::string Bytes;
    std::string Keys;
};

}  // namespace

TEST(AnsiKeys, SequencesGiveThePcKeys) {
    const KeyCase cases[] = {
        {"letters and CP437 bytes", "aZ9 \x80\xe1\xff", "aZ9 \x80\xe1\xff"},
        {"up down right left", "\033[A\033[B\033[C\033[D", Ext(72) + Ext(80) + Ext(77) + Ext(75)},
        {"application cursor keys", "\033OA\033OB\033OC\033OD", Ext(72) + Ext(80) + Ext(77) + Ext(75)},
        {"home end, both forms", "\033[H\033[F\033OH\033OF", Ext(71) + Ext(79) + Ext(71) + Ext(79)},
        {"SyncTERM end, page keys, insert", "\033[K\033[V\033[U\033[@", Ext(79) + Ext(73) + Ext(81) + Ext(82)},
        {"VT tilde keys", "\033[1~\033[2~\033[3~\033[4~\033[5~\033[6~\033[7~\033[8~",
         Ext(71) + Ext(82) + Ext(83) + Ext(79) + Ext(73) + Ext(81) + Ext(71) + Ext(79)},
        {"F1-F4 as SS3", "\033OP\033OQ\033OR\033OS", Ext(59) + Ext(60) + Ext(61) + Ext(62)},
        {"F1-F12 as tilde", "\033[11~\033[15~\033[17~\033[21~\033[23~\033[24~",
         Ext(59) + Ext(63) + Ext(64) + Ext(68) + Ext(133) + Ext(134)},
        {"Linux console F1-F5", "\033[[A\033[[E", Ext(59) + Ext(63)},
        {"a modifier gives the plain key", "\033[1;5C\033[3;2~", Ext(77) + Ext(83)},
        {"shift tab", "\033[Z", Ext(15)},
        {"backspace either way", "\b\x7f", "\b\b"},
        {"enter as CR, CR LF, CR NUL, LF", std::string("\r") + "\r\n" + std::string("\r\0", 2) + "\n", "\r\r\r\r"},
        {"CR CR is two Enters", "\r\r", "\r\r"},
        {"a NUL alone is nothing", std::string("a\0b", 3), "ab"},
        {"unknown sequences are swallowed whole", "\033[?1;2c\033[=67;84c\033[123;456;789x\033Ox\033[99~x", "x"},
        {"a sequence longer than any key", "\033[" + std::string(100, '1') + "~y", "y"},
        {"a control inside a sequence ends it", "\033[1\rq", "\rq"},
        {"alt letters and digits", "\033x\033A\0331\0330", Ext(45) + Ext(30) + Ext(120) + Ext(129)},
        {"alt with punctuation gives nothing", "\033!\033~k", "k"},
        {"escape then enter", "\033\r", "\033\r"},
        {"two escapes", "\033\033", "\033\033"},
        {"lone escape at the end", "\033", "\033"},
        {"escape then a broken sequence start", "\033[", ""},
    };
    for (const KeyCase& c : cases) {
        AnsiKeyEvents events = Decode(c.Bytes);
        EXPECT_EQ(events.Keys, c.Keys) << c.Name;
        EXPECT_EQ(events.Breaks, 0) << c.Name;
    }
}

TEST(AnsiKeys, CtrlCIsABreakNotAKey) {
    AnsiKeyEvents events = Decode("a\x03" "b");
    EXPECT_EQ(events.Keys, "ab");
    EXPECT_EQ(events.Breaks, 1);
}

TEST(AnsiKeys, LoneEscapeAfterFiftyMilliseconds) {
    AnsiKeyDecoder decoder;
    AnsiKeyEvents events;
    AnsiKeyFeed(decoder, 0x1B, 10000, events);
    EXPECT_EQ(AnsiKeyDeadlineUs(decoder), 10000 + AnsiEscapeWaitUs);
    AnsiKeyExpire(decoder, 10000 + AnsiEscapeWaitUs - 1, events);
    EXPECT_EQ(events.Keys, "") << "not yet";
    AnsiKeyExpire(decoder, 10000 + AnsiEscapeWaitUs, events);
    EXPECT_EQ(events.Keys, "\033");
    EXPECT_EQ(AnsiKeyDeadlineUs(decoder), -1);

    // An arrow whose bytes come 40 ms apart is still an arrow...
    events = {};
    AnsiKeyFeed(decoder, 0x1B, 100000, events);
    AnsiKeyFeed(decoder, '[', 140000, events);
    AnsiKeyFeed(decoder, 'A', 180000, events);
    EXPECT_EQ(events.Keys, Ext(72));
    // ...but an ESC that waited past its time is Escape, and what follows is typed.
    events = {};
    AnsiKeyFeed(decoder, 0x1B, 200000, events);
    AnsiKeyFeed(decoder, 'x', 200000 + AnsiEscapeWaitUs, events);
    EXPECT_EQ(events.Keys, "\033x") << "not Alt-X";
    // A sequence begun and never finished is dropped at its deadline.
    events = {};
    AnsiKeyFeed(decoder, 0x1B, 300000, events);
    AnsiKeyFeed(decoder, '[', 300000, events);
    AnsiKeyFeed(decoder, '1', 300000, events);
    EXPECT_EQ(AnsiKeyDeadlineUs(decoder), 300000 + AnsiSequenceWaitUs);
    AnsiKeyExpire(decoder, 300000 + AnsiSequenceWaitUs, events);
    EXPECT_EQ(events.Keys, "");
    AnsiKeyFeed(decoder, 'k', 2000000, events);
    EXPECT_EQ(events.Keys, "k");
}

TEST(AnsiKeys, EnterSplitAcrossReadsIsOneEnter) {
    AnsiKeyDecoder decoder;
    AnsiKeyEvents events;
    AnsiKeyFeed(decoder, '\r', 0, events);
    AnsiKeyFeed(decoder, '\n', 300000, events);
    AnsiKeyFeed(decoder, 'a', 300000, events);
    EXPECT_EQ(events.Keys, "\ra");
}
