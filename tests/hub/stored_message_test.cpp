/*
 * Builds stored messages byte by byte and checks what ReadStoredMessage and SortableMessageDate
 * make of them. MessageBytes gives a header of 190 bytes with good values and puts the text after
 * it; a test then patches those bytes, by offset, before it reads them. The cases cover
 * well-formed messages, input of a refused length, control bytes, zones taken from the header or
 * from INTL, and dates.
 */
#include "hub/stored_message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Low byte first: 3640 is 0x0E38, so 0x38 lands at the offset and 0x0E after it. Both bytes must
// already be there, as nothing here grows the string.
void Word(std::string& bytes, size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// A stored message as a tosser writes it: each field NUL-ended inside its
// bytes with leftovers after the NUL, the words little-endian.
std::string MessageBytes(const std::string& text) {
    // What is not set below stays zero, the zone words at 176 and 178 among them, so a message has
    // no zone in its header unless a test writes one.
    std::string bytes(190, '\0');
    auto field = [&](size_t at, size_t length, const std::string& value) {
        // The filler alone is longer than the widest field (72), so substr yields exactly the
        // field's length and the replace never shifts the offsets behind it.
        std::string filled = value + '\0' + "GARBAGE-AFTER-THE-NUL-GARBAGE-AFTER-THE-NUL-GARBAGE-AFTER-THE-NUL-GARBAGE";
        bytes.replace(at, length, filled.substr(0, length));
    };
    field(0, 36, "Alex Sampleton");
    field(36, 36, "Zarin");
    field(72, 72, "Vorn Net node number request");
    // 19 characters and the NUL fill these 20 bytes, so here no leftovers follow.
    field(144, 20, "04 Jan 27  09:15:02");
    Word(bytes, 166, 1);     // destNode
    Word(bytes, 168, 9999);  // origNode
    Word(bytes, 172, 3640);  // origNet
    Word(bytes, 174, 3640);  // destNet
    Word(bytes, 186, 0x0101);  // Private, Local
    return bytes + text;
}

TEST(StoredMessage, ReadsTheHeaderAndTheTextAsATosserWritesThem) {
    // The NUL is added as a char of its own, since one inside a literal would end the text there
    // and "left over" would never reach the reader.
    const std::string text = std::string("\x01INTL 77:3640/1 77:3640/9999\r\x01MSGID: 77:3640/9999 6e1f2a3b\r") +
                             "\x01PID: vornapp 1.0.0\r" + "Hey Zarin, \r\n\rName:  Alex\r" + '\0' + "left over";
    StoredMessage message;
    std::string why;
    ASSERT_TRUE(ReadStoredMessage(MessageBytes(text), message, why)) << why;
    EXPECT_EQ(message.FromName, "Alex Sampleton");
    EXPECT_EQ(message.ToName, "Zarin");
    EXPECT_EQ(message.Subject, "Vorn Net node number request");
    EXPECT_EQ(message.Date, "04 Jan 27  09:15:02");
    // The header's zone words are zero, so the 77 can come from the INTL line alone, which names
    // the receiver first and the sender second.
    EXPECT_EQ(FtnAddressText(message.From), "77:3640/9999");
    EXPECT_EQ(FtnAddressText(message.To), "77:3640/1");
    EXPECT_EQ(message.Attribute, 0x0101);
    EXPECT_EQ(message.MsgId, "77:3640/9999 6e1f2a3b");
    // Kludges out, the LF after a CR ignored, nothing after the NUL.
    EXPECT_EQ(message.Text, "Hey Zarin, \r\rName:  Alex\r");
}

TEST(StoredMessage, HostileBytesStayInsideTheirFields) {
    struct Case {
        const char* What;
        std::string Bytes;
        bool Read;
        std::string From;
        std::string Text;
    };
    // This text has neither a NUL nor a closing CR; the table expects the reader to end it at the
    // last byte and to add the CR.
    std::string full = MessageBytes("no NUL at the end");
    // With no NUL in its 36 bytes, the name must end at the field's edge and not run on into
    // "Zarin".
    full.replace(0, 36, std::string(36, 'F'));  // a name that fills its field
    // The literal is split after \x07 because a, b and c are hex digits too and would be taken
    // into the escape.
    std::string control = MessageBytes("\x01MSGID: 1:2/3 \x07" "abc\r");
    // Six bytes replace "Alex S". With the ESC dropped and the printable rest kept, the name reads
    // "A[2Jbampleton".
    control.replace(0, 6, "A\x1b[2Jb");
    std::string zoneless = MessageBytes("text\r");
    const Case cases[] = {
        {"empty", "", false, "", ""},
        {"one byte short of a header", std::string(189, 'x'), false, "", ""},
        {"a header and nothing else", std::string(190, '\0'), true, "", ""},
        {"a full field and no NUL after the text", full, true, std::string(36, 'F'), "no NUL at the end\r"},
        {"control bytes in a name and a MSGID", control, true, "A[2Jbampleton", ""},
        {"too long", MessageBytes(std::string(MostStoredMessageBytes, 'x')), false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StoredMessage message;
        std::string why;
        ASSERT_EQ(ReadStoredMessage(c.Bytes, message, why), c.Read) << why;
        // A refusal has to give its reason; what it leaves in the message is not checked.
        if (!c.Read) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(message.FromName, c.From);
        EXPECT_EQ(message.Text, c.Text);
    }
    StoredMessage message;
    std::string why;
    ASSERT_TRUE(ReadStoredMessage(control, message, why));
    EXPECT_EQ(message.MsgId, "1:2/3 abc");
    // Without INTL and zones in the header the zone is unknown (0).
    ASSERT_TRUE(ReadStoredMessage(zoneless, message, why));
    EXPECT_EQ(message.From.Zone, 0);
}

TEST(StoredMessage, ZonesFromTheHeaderOrFromIntl) {
    std::string bytes = MessageBytes("\x01INTL 77:3640/1 77:3640/9999\rtext\r");
    StoredMessage message;
    std::string why;
    ASSERT_TRUE(ReadStoredMessage(bytes, message, why));
    EXPECT_EQ(message.From.Zone, 77);
    EXPECT_EQ(message.To.Zone, 77);
    // An INTL for other nodes than the header's is not believed.
    bytes = MessageBytes("\x01INTL 2:5020/1 2:5020/9\rtext\r");
    // The sending and receiving zones in the header. The INTL's net 5020 does not match the
    // header's 3640, so zone 77 has to come from these words.
    Word(bytes, 176, 77);
    Word(bytes, 178, 77);
    ASSERT_TRUE(ReadStoredMessage(bytes, message, why));
    EXPECT_EQ(FtnAddressText(message.From), "77:3640/9999");
}

// Year first and zero-padded, the results sort by time as plain strings. Both written forms are
// read, with seconds or with a weekday in front; the seconds are dropped, 27 becomes 2027 and 99
// becomes 1999. An unknown month, an hour of 25, a day of 99 or a cut-off date gives an empty
// string.
TEST(StoredMessage, DatesSortAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"04 Jan 27  09:15:02", "2027-01-04 09:15"},
        {"31 Dec 99  23:59:59", "1999-12-31 23:59"},
        {"Mon  4 Jan 27 09:15", "2027-01-04 09:15"},
        {"04 Foo 27  09:15:02", ""},
        {"04 Jan 27  25:15:02", ""},
        {"", ""},
        {"4", ""},
        {"99 Jan 27  09:15:02", ""},
    };
    for (const auto& [written, sortable] : cases) EXPECT_EQ(SortableMessageDate(written), sortable) << written;
}

}  // namespace
