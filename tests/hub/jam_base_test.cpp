/*
 * Feeds hand-made JAM headers and texts to ReadJamBase and checks which messages come out and
 * which are counted as skipped. The helpers build a base header followed by message headers with
 * their subfields, while the texts are a separate string that the headers point into by offset and
 * length. A bad base header fails the whole read and gives a reason; a bad message costs that
 * message alone, and good ones beside it are still returned. Names, subjects and texts are cut and
 * stripped of control bytes on the way in.
 */
#include "hub/jam_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jam_bytes.h"

namespace {

// The subfields do not stand in the order of their ids, so the reader has to go by the id and not
// by position.
const std::string RequestFields = JamSubfield(2, "Alex Sampleton") + JamSubfield(3, "Zarin") +
                                  JamSubfield(6, "Vorn Net node number request") + JamSubfield(0, "77:3640/9999") +
                                  JamSubfield(1, "77:3640/1") + JamSubfield(4, "77:3640/9999 676cbf65") +
                                  JamSubfield(7, "vornapp 1.0.0");
// Two texts end to end: the first is 25 bytes at offset 0, the second 15 bytes at offset 25, 40 in
// all. The offsets and lengths in the tests below rest on these sizes.
const std::string Texts = "Hey Zarin, \r\rName:  Alex\r" "second message\r";

TEST(JamBase, ReadsTheHeadersSubfieldsAndText) {
    std::vector<JamMessage> messages;
    std::vector<std::string> skipped;
    std::string why;
    const std::string headers = JamBaseHeader() + JamHeader(1, JamDeleted, 0, 25, RequestFields) +  // deleted
                                JamHeader(2, 0, 0, 25, RequestFields) + JamHeader(3, 0, 25, 15, JamSubfield(2, "Other"));
    ASSERT_TRUE(ReadJamBase(headers, Texts, messages, skipped, why)) << why;
    // A deleted message is left out without being reported: it is no error, so it appears in
    // neither list, and message 2 comes first.
    EXPECT_TRUE(skipped.empty());
    ASSERT_EQ(messages.size(), 2u);
    const JamMessage& request = messages[0];
    EXPECT_EQ(request.Number, 2u);
    EXPECT_EQ(request.Date, "2027-01-04 09:27");
    EXPECT_EQ(request.Message.FromName, "Alex Sampleton");
    EXPECT_EQ(request.Message.ToName, "Zarin");
    EXPECT_EQ(request.Message.Subject, "Vorn Net node number request");
    EXPECT_EQ(FtnAddressText(request.Message.From), "77:3640/9999");
    EXPECT_EQ(FtnAddressText(request.Message.To), "77:3640/1");
    EXPECT_EQ(request.Message.MsgId, "77:3640/9999 676cbf65");
    EXPECT_EQ(request.Message.Text, "Hey Zarin, \r\rName:  Alex\r");
    EXPECT_EQ(messages[1].Message.FromName, "Other");
    EXPECT_EQ(messages[1].Message.Text, "second message\r");
}

// Each case gives the result, the messages kept and the entries skipped. Losing the base header
// gives false with nothing read, whereas a damaged message still gives true.
TEST(JamBase, HostileBytesAreCheckedAgainstTheirFiles) {
    struct Case {
        const char* What;
        std::string Headers;
        bool Read;
        size_t Messages;
        size_t Skipped;
    };
    const std::string good = JamHeader(2, 0, 0, 25, RequestFields);
    std::string longSubfield = JamHeader(2, 0, 0, 25, JamSubfield(2, "Alex"));
    // The subfield starts behind the 76-byte header and its length lies 4 bytes into it. Such a
    // message is kept, not skipped, so the case expects two messages.
    JamLong(longSubfield, 76 + 4, 4000);  // the subfield's length past its header's end
    std::string longSubfields = good;
    // Unlike a single bad subfield, a wrong total leaves no way to tell where this header ends,
    // and the message is skipped.
    JamLong(longSubfields, 8, 1u << 30);  // the subfields past the file's end
    // In the text cases, 20 + 25 is 45, past the 40 bytes there are. 0xFFFFFFF0 + 0x20 wraps round
    // to 0x10 in 32 bits and would look as if it fitted, so the sum must not be trusted in that
    // width.
    const Case cases[] = {
        {"an empty file", "", false, 0, 0},
        {"no signature", std::string(1024, 'x'), false, 0, 0},
        {"the base header alone", JamBaseHeader(), true, 0, 0},
        {"a header cut short", JamBaseHeader() + good + good.substr(0, 40), true, 1, 1},
        {"a header without its signature", JamBaseHeader() + good + "XXXX" + good.substr(4), true, 1, 1},
        {"subfields past the file's end", JamBaseHeader() + longSubfields, true, 0, 1},
        {"a subfield past its header", JamBaseHeader() + longSubfield + good, true, 2, 0},
        {"a text past the text file", JamBaseHeader() + JamHeader(2, 0, 20, 25, RequestFields) + good, true, 1, 1},
        {"a text's offset past the text file", JamBaseHeader() + JamHeader(2, 0, 0xFFFFFFF0u, 0x20, {}), true, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<JamMessage> messages;
        std::vector<std::string> skipped;
        std::string why;
        EXPECT_EQ(ReadJamBase(c.Headers, Texts, messages, skipped, why), c.Read) << c.What;
        // A reason is given exactly when the read fails; skipped messages do not set it.
        EXPECT_EQ(why.empty(), c.Read) << c.What;
        EXPECT_EQ(messages.size(), c.Messages) << c.What;
        EXPECT_EQ(skipped.size(), c.Skipped) << c.What;
    }
}

TEST(JamBase, NamesAreCutToTheirFieldsAndControlBytesDropped) {
    std::vector<JamMessage> messages;
    std::vector<std::string> skipped;
    std::string why;
    // Names are cut at 35 characters and subjects at 71. Of the escape sequence only the ESC byte
    // goes and "[2J" stays as plain text. The point 0 and the domain do not show in the address.
    const std::string fields = JamSubfield(2, std::string(60, 'A')) + JamSubfield(3, "Za\x1b[2Jrin") +
                               JamSubfield(6, std::string(100, 'S')) + JamSubfield(0, "77:3640/9999.0@vornnet");
    const char text[] = "\x01PID: x\rtext\r\n\0more\r";
    // Built with an explicit length because the text holds a zero byte, at which a plain C string
    // would end. The 1 taken off is the literal's own terminator.
    const std::string texts(text, sizeof text - 1);
    ASSERT_TRUE(ReadJamBase(JamBaseHeader() + JamHeader(1, 0, 0, static_cast<uint32_t>(texts.size()), fields), texts,
                            messages, skipped, why));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Message.FromName, std::string(35, 'A'));
    EXPECT_EQ(messages[0].Message.ToName, "Za[2Jrin");
    EXPECT_EQ(messages[0].Message.Subject.size(), 71u);
    EXPECT_EQ(FtnAddressText(messages[0].Message.From), "77:3640/9999");
    // The line opening with \x01 is gone whole, while from the others just the line feed and the
    // zero byte are dropped, so "more" survives behind the zero.
    EXPECT_EQ(messages[0].Message.Text, "text\rmore\r");
}

}  // namespace
