// The packet writer against packets written out by hand from the header and
// message layouts, and the reader that finds where a waiting packet ends.
#include "netmail/packet.h"

#include <gtest/gtest.h>

#include "netmail/ftn_address.h"
#include "netmail_bytes.h"

namespace {

// One header and its bytes written by hand, so that the writer is not checked against itself.
struct HeaderCase {
    const char* What;
    PacketHeader Header;
    int Major, Minor;
    std::string Expected;
};

// Words are stored low byte first: 2026 is 0x07ea and stands as "ea 07". Months count from 0, so
// December is 11, or "0b". The password field is always eight bytes: "SECRETPASSWORD" keeps
// "SECRETPA", and "pw" is followed by six NULs.
TEST(PacketHeader, IsTheTypeTwoPlusLayout) {
    const HeaderCase cases[] = {
        {"an applicant's new packet to the hub",
         {{77, 3640, 9999}, {77, 3640, 1}, {2026, 11, 25, 18, 19, 32}, ""},
         1,
         0,
         Bytes("0f 27 01 00 ea 07 0b 00 19 00 12 00 13 00 20 00"  // nodes, date and time
               "00 00 02 00 38 0e 38 0e fe 01"                    // baud, type 2, nets, product, major
               "00 00 00 00 00 00 00 00"                          // no password
               "4d 00 4d 00 00 00 00 01 00 00 01 00"              // zones, auxNet, swapped CW, minor, CW
               "4d 00 4d 00 00 00 00 00 00 00 00 00")},           // zones, points, product data
        {"other zones, a password cut to eight bytes, a minor revision",
         {{1, 2, 3}, {4, 5, 6}, {1999, 0, 1, 0, 0, 0}, "SECRETPASSWORD"},
         2,
         7,
         Bytes("03 00 06 00 cf 07 00 00 01 00 00 00 00 00 00 00"
               "00 00 02 00 02 00 05 00 fe 02"
               "53 45 43 52 45 54 50 41"
               "01 00 04 00 00 00 00 01 00 07 01 00"
               "01 00 04 00 00 00 00 00 00 00 00 00")},
        {"a short password padded with NULs",
         {{77, 3640, 1}, {77, 3640, 1}, {2026, 0, 31, 23, 59, 59}, "pw"},
         1,
         0,
         Bytes("01 00 01 00 ea 07 00 00 1f 00 17 00 3b 00 3b 00"
               "00 00 02 00 38 0e 38 0e fe 01"
               "70 77 00 00 00 00 00 00"
               "4d 00 4d 00 00 00 00 01 00 00 01 00"
               "4d 00 4d 00 00 00 00 00 00 00 00 00")},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::string bytes = PacketHeaderBytes(c.Header, c.Major, c.Minor);
        EXPECT_EQ(bytes.size(), PacketHeaderSize);
        // Compared as hex in rows of 16 bytes, so a failure shows which field differs.
        EXPECT_EQ(Hex(bytes), Hex(c.Expected));
    }
}

struct MessageCase {
    const char* What;
    PackedMessage Message;
    std::string Expected;
};

// The fixed part names both nodes before both nets. In the date, month 11 becomes "Dec" and the
// year keeps two digits, so 2101 reads "01". The names are cut to 35 characters and the subject to
// 71, not counting the NUL, and an empty text still has its NUL.
TEST(PackedMessage, IsTheFixedPartThenFourNulEndedTexts) {
    const MessageCase cases[] = {
        {"the application to the hub",
         {{77, 3640, 9999}, {77, 3640, 1}, AttributePrivate, {2026, 11, 25, 18, 19, 32}, "Zarin", "John Smith",
          "Vorn Net node number request", "\x01INTL 77:3640/1 77:3640/9999\rHey\r"},
         Bytes("02 00 0f 27 01 00 38 0e 38 0e 01 00 00 00") + WithNul("25 Dec 26  18:19:32") + WithNul("Zarin") +
             WithNul("John Smith") + WithNul("Vorn Net node number request") +
             WithNul("\x01INTL 77:3640/1 77:3640/9999\rHey\r")},
        {"a single-digit day and a year of the next century",
         {{1, 2, 3}, {1, 4, 5}, 0, {2101, 6, 4, 7, 8, 9}, "A", "B", "", ""},
         Bytes("02 00 03 00 05 00 02 00 04 00 00 00 00 00") + WithNul("04 Jul 01  07:08:09") + WithNul("A") +
             WithNul("B") + WithNul("") + WithNul("")},
        {"names and subject cut to their fields, a NUL in a name dropped",
         {{1, 2, 3}, {1, 2, 4}, AttributePrivate, {2026, 1, 28, 12, 0, 0}, std::string(40, 'T'),
          std::string("Jo\0hn", 5), std::string(80, 'S'), "x"},
         Bytes("02 00 03 00 04 00 02 00 02 00 01 00 00 00") + WithNul("28 Feb 26  12:00:00") +
             WithNul(std::string(35, 'T')) + WithNul("John") + WithNul(std::string(71, 'S')) + WithNul("x")},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Hex(PackedMessageBytes(c.Message)), Hex(c.Expected));
    }
}

// The date is left at its defaults, since the end cases don't depend on it.
std::string Header() { return PacketHeaderBytes({{77, 3640, 9999}, {77, 3640, 1}, {}, ""}, 1, 0); }

// Only the text varies, so the end cases can take a message's length from its size().
std::string Message(const std::string& text) {
    PackedMessage message;
    message.ToName = "Zarin";
    message.FromName = "John";
    message.Subject = "s";
    message.Text = text;
    return PackedMessageBytes(message);
}

// Found decides which of the last two fields is checked: End for a whole packet, Why for a refused
// one.
struct EndCase {
    const char* What;
    std::string Packet;
    bool Found;
    size_t End;  // when found
    const char* Why;  // the start of the reason, when not
};

TEST(PacketEnd, IsFoundInWholePacketsOnly) {
    const std::string header = Header();
    const std::string one = Message("one\r");
    const std::string two = Message("two\r");
    // The length is given because a literal read as a C string would end at its first NUL and be
    // empty.
    const std::string end("\0\0", 2);
    // A whole packet's end is 58, the header's size, plus the sizes of its messages. Without the
    // closing word the reader goes on to look for another message, so after one complete message
    // the reason names message 2. Cutting three bytes takes the text's NUL, its CR and one letter,
    // while cutting to ten bytes stops inside the 14 fixed ones. The type-1 case replaces the word
    // at offset 18.
    const EndCase cases[] = {
        {"no messages", header + end, true, 58, ""},
        {"one message", header + one + end, true, 58 + one.size(), ""},
        {"two messages", header + one + two + end, true, 58 + one.size() + two.size(), ""},
        {"NUL padding after the end", header + one + end + std::string(5, '\0'), true, 58 + one.size(), ""},
        {"nothing", "", false, 0, "it is too short"},
        {"a header alone", header, false, 0, "it is too short"},
        {"a type-1 packet", header.substr(0, 18) + Bytes("01 00") + header.substr(20) + end, false, 0,
         "it is not a type-2 packet"},
        {"no closing word", header + one, false, 0, "it ends inside message 2"},
        {"a message cut in its text", header + one.substr(0, one.size() - 3), false, 0, "it ends inside message 1"},
        {"a message cut in its fixed part", header + one.substr(0, 10), false, 0, "it ends inside message 1"},
        {"a message of another type", header + Bytes("03 00") + one.substr(2) + end, false, 0,
         "message 1 is of type 3"},
        {"bytes after the end", header + one + end + "junk", false, 0, "bytes other than NUL"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.What);
        // No case expects this value, so a reader that reports success without setting the
        // position fails.
        size_t at = 12345;
        std::string why;
        ASSERT_EQ(FindPacketEnd(c.Packet, at, why), c.Found) << why;
        // The reason is compared from its start only (rfind at position 0), so wording after that
        // may change freely.
        if (c.Found)
            EXPECT_EQ(at, c.End);
        else
            EXPECT_EQ(why.rfind(c.Why, 0), 0u) << why;
    }
}

// Zone 0 is refused, while net and node may be 0. Each part must fit 16 bits, so 65535 passes and
// 65536 does not. Points, domains, missing parts and stray letters are refused as well.
TEST(FtnAddress, ReadsZoneNetNodeOnly) {
    struct Case {
        const char* Text;
        bool Good;
        FtnAddress Address;
    } const cases[] = {
        {"77:3640/1", true, {77, 3640, 1}},
        {"1:0/0", true, {1, 0, 0}},
        {"65535:65535/65535", true, {65535, 65535, 65535}},
        {"0:1/1", false, {}},
        {"77:3640/65536", false, {}},
        {"77:3640", false, {}},
        {"77:3640/1.2", false, {}},
        {"77:3640/1@vornnet", false, {}},
        {":3640/1", false, {}},
        {"77:/1", false, {}},
        {"7a:3640/1", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // No good case contains a 9, so a part the parser failed to set would show.
        FtnAddress address{9, 9, 9};
        ASSERT_EQ(ParseFtnAddress(c.Text, address), c.Good);
        // After a refusal the address is not looked at, so these cases promise nothing about its
        // contents.
        if (!c.Good) continue;
        EXPECT_EQ(address.Zone, c.Address.Zone);
        EXPECT_EQ(address.Net, c.Address.Net);
        EXPECT_EQ(address.Node, c.Address.Node);
        // Writing the address out again must give the text it was read from.
        EXPECT_EQ(FtnAddressText(address), c.Text);
    }
}

}  // namespace
