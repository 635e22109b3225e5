// The netmail's text: its kludge lines, the body made from a file's bytes,
// the names in its header, and the time-zone and serial texts.
#include "netmail/message.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "netmail/netmail_clock.h"

namespace {

// The five kludge lines each open with byte 1 and end with CR, and the body follows unchanged. An
// offset of -300 minutes reads "-0500", and the serial is padded to eight hex digits. The CHRS
// literal is split after \x01 because C is a hex digit and would be taken into the escape.
TEST(NetmailText, IsTheKludgesInOrderThenTheBody) {
    NetmailLetter letter;
    letter.From = {77, 3640, 9999};
    letter.To = {77, 3640, 1};
    letter.Serial = 0x0000abcd;
    letter.Program = "vornapp 1.0.0";
    letter.UtcOffsetMinutes = -300;
    letter.Body = "Hey Zarin, \r\rlast\r";
    EXPECT_EQ(NetmailText(letter),
              "\x01INTL 77:3640/1 77:3640/9999\r"
              "\x01MSGID: 77:3640/9999 0000abcd\r"
              "\x01PID: vornapp 1.0.0\r"
              "\x01TZUTC: -0500\r"
              "\x01""CHRS: CP437 2\r"
              "Hey Zarin, \r\rlast\r");
    PackedMessage message = NetmailMessage(letter);
    EXPECT_EQ(message.Attribute, AttributePrivate);
    EXPECT_EQ(message.Text, NetmailText(letter));
}

// Each kind of line end becomes one CR, and a last line without one gains it, but an empty file
// stays empty. The NUL case gives its length, 3, since a plain literal would stop at "a".
TEST(NetmailBody, HasCrLineEndsAndNoNulOrKludgeMark) {
    struct Case {
        const char* What;
        std::string File;
        std::string Body;
    } const cases[] = {
        {"CR LF lines, none after the last", "one\r\n\r\nthree", "one\r\rthree\r"},
        {"a last line end kept as one CR", "one\r\n", "one\r"},
        {"a lone LF", "one\ntwo", "one\rtwo\r"},
        {"a lone CR", "one\rtwo", "one\rtwo\r"},
        {"code page 437 box bytes as they are", "\xda\xc4\xbf\r\n\xb3 x \xb3", "\xda\xc4\xbf\r\xb3 x \xb3\r"},
        {"a NUL dropped", std::string("a\0b", 3), "ab\r"},
        {"a kludge mark at a line's start dropped, inside a line kept", "\x01MSGID: x\r\na\x01", "MSGID: x\ra\x01\r"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(NetmailBody(c.File), c.Body);
    }
}

// The digits are hours and minutes, not a count of minutes: 765 is 12 * 60 + 45, so "1245". East
// of UTC no plus sign is written.
TEST(TzutcText, IsFourDigitsWithAMinusWestOfUtc) {
    struct Case {
        int Minutes;
        const char* Text;
    } const cases[] = {
        {0, "0000"}, {60, "0100"}, {-300, "-0500"}, {330, "0530"}, {-210, "-0330"}, {765, "1245"}, {-720, "-1200"},
    };
    for (const Case& c : cases) EXPECT_EQ(TzutcText(c.Minutes), c.Text) << c.Minutes;
}

// Only the escape byte itself is dropped, so the printable "[2J" after it stays. The third
// argument stands in when nothing is left after trimming.
TEST(HeaderName, IsPrintableTrimmedAndCut) {
    struct Case {
        const char* What;
        std::string Name;
        std::string Kept;
    } const cases[] = {
        {"a name as it is", "John Smith", "John Smith"},
        {"blanks around it", "  John Smith ", "John Smith"},
        {"control bytes", "Jo\x1b[2Jhn\r\n", "Jo[2Jhn"},
        {"too long", std::string(50, 'x'), std::string(35, 'x')},
        {"blanks alone", " ", "Applicant"},
        {"nothing", "", "Applicant"},
        {"code page 437 letters", "J\x81rgen", "J\x81rgen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(HeaderName(c.Name, 35, "Applicant"), c.Kept);
    }
}

TEST(MessageSerial, GrowsAlsoWithinOneSecond) {
    uint32_t first = NextMessageSerial();
    uint32_t second = NextMessageSerial();
    uint32_t third = NextMessageSerial();
    // The signed difference keeps the order across a wrap: from 0xffffffff to 0 it is still 1.
    EXPECT_GT(static_cast<int32_t>(second - first), 0);
    EXPECT_GT(static_cast<int32_t>(third - second), 0);
    EXPECT_EQ(SerialText(0x0e380001), "0e380001");
}

TEST(UtcOffset, MatchesTheLocalTimeOfTheMoment) {
    std::time_t now = std::time(nullptr);
    int offset = UtcOffsetMinutes(now);
    // The local time is UTC moved by the offset.
    std::time_t moved = now + offset * 60;
    const std::tm* utc = std::gmtime(&moved);
    ASSERT_NE(utc, nullptr);
    // gmtime returns a pointer to storage that later time calls may overwrite, so the fields are
    // copied before LocalPacketTime runs.
    std::tm shifted = *utc;
    PacketTime local = LocalPacketTime(now);
    EXPECT_EQ(local.Hour, shifted.tm_hour);
    EXPECT_EQ(local.Minute, shifted.tm_min);
    EXPECT_EQ(local.Day, shifted.tm_mday);
}

#ifndef _WIN32
TEST(UtcOffset, IsNegativeWestOfUtc) {
    const char* was = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text getenv returned.
    std::string saved = was ? was : "";
    // POSIX counts hours west of UTC as positive, so "+5:30" lies behind UTC: -(5 * 60 + 30) =
    // -330.
    setenv("TZ", "XYZ+5:30", 1);
    tzset();
    int offset = UtcOffsetMinutes(std::time(nullptr));
    // The zone belongs to the whole process, so it is put back before the checks; a variable that
    // was unset is unset again, not left empty.
    if (was) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
    EXPECT_EQ(offset, -330);
    EXPECT_EQ(TzutcText(offset), "-0530");
}
#endif

}  // namespace
