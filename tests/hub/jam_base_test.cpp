#include "hub/jam_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Long(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string Subfield(uint16_t id, const std::string& data) {
    std::string field(8, '\0');
    field[0] = static_cast<char>(id & 0xFF);
    field[1] = static_cast<char>(id >> 8);
    Long(field, 4, static_cast<uint32_t>(data.size()));
    return field + data;
}

// One message header as a tosser writes it: the 76 bytes, then the
// subfields; its text at `offset` in the text file.
std::string Header(uint32_t number, uint32_t attribute, uint32_t offset, uint32_t length,
                   const std::string& subfields) {
    std::string header(76, '\0');
    header.replace(0, 4, std::string("JAM\0", 4));
    header[4] = 1;  // revision
    Long(header, 8, static_cast<uint32_t>(subfields.size()));
    Long(header, 0x24, 1799054820u);  // 2027-01-04 09:27 as written
    Long(header, 0x30, number);
    Long(header, 0x34, attribute);
    Long(header, 0x3C, offset);
    Long(header, 0x40, length);
    return header + subfields;
}

std::string BaseHeader() {
    std::string header(1024, '\0');
    header.replace(0, 4, std::string("JAM\0", 4));
    return header;
}

const std::string RequestFields = Subfield(2, "Alex Sampleton") + Subfield(3, "Zarin") +
                                  Subfield(6, "Vorn Net node number request") + Subfield(0, "77:3640/9999") +
                                  Subfield(1, "77:3640/1") + Subfield(4, "77:3640/9999 676cbf65") +
                                  Subfield(7, "vornapp 1.0.0");
const std::string Texts = "Hey Zarin, \r\rName:  Alex\r" "second message\r";

TEST(JamBase, ReadsTheHeadersSubfieldsAndText) {
    std::vector<JamMessage> messages;
    std::vector<std::string> skipped;
    std::string why;
    const std::string headers = BaseHeader() + Header(1, 0x80000000u, 0, 25, RequestFields) +  // deleted
                                Header(2, 0, 0, 25, RequestFields) + Header(3, 0, 25, 15, Subfield(2, "Other"));
    ASSERT_TRUE(ReadJamBase(headers, Texts, messages, skipped, why)) << why;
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

TEST(JamBase, HostileBytesAreCheckedAgainstTheirFiles) {
    struct Case {
        const char* What;
        std::string Headers;
        bool Read;
        size_t Messages;
        size_t Skipped;
    };
    const std::string good = Header(2, 0, 0, 25, RequestFields);
    std::string longSubfield = Header(2, 0, 0, 25, Subfield(2, "Alex"));
    Long(longSubfield, 76 + 4, 4000);  // the subfield's length past its header's end
    std::string longSubfields = good;
    Long(longSubfields, 8, 1u << 30);  // the subfields past the file's end
    const Case cases[] = {
        {"an empty file", "", false, 0, 0},
        {"no signature", std::string(1024, 'x'), false, 0, 0},
        {"the base header alone", BaseHeader(), true, 0, 0},
        {"a header cut short", BaseHeader() + good + good.substr(0, 40), true, 1, 1},
        {"a header without its signature", BaseHeader() + good + "XXXX" + good.substr(4), true, 1, 1},
        {"subfields past the file's end", BaseHeader() + longSubfields, true, 0, 1},
        {"a subfield past its header", BaseHeader() + longSubfield + good, true, 2, 0},
        {"a text past the text file", BaseHeader() + Header(2, 0, 20, 25, RequestFields) + good, true, 1, 1},
        {"a text's offset past the text file", BaseHeader() + Header(2, 0, 0xFFFFFFF0u, 0x20, {}), true, 0, 1},
    };
    for (const Case& c : cases) {
        std::vector<JamMessage> messages;
        std::vector<std::string> skipped;
        std::string why;
        EXPECT_EQ(ReadJamBase(c.Headers, Texts, messages, skipped, why), c.Read) << c.What;
        EXPECT_EQ(why.empty(), c.Read) << c.What;
        EXPECT_EQ(messages.size(), c.Messages) << c.What;
        EXPECT_EQ(skipped.size(), c.Skipped) << c.What;
    }
}

TEST(JamBase, NamesAreCutToTheirFieldsAndControlBytesDropped) {
    std::vector<JamMessage> messages;
    std::vector<std::string> skipped;
    std::string why;
    const std::string fields = Subfield(2, std::string(60, 'A')) + Subfield(3, "Za\x1b[2Jrin") +
                               Subfield(6, std::string(100, 'S')) + Subfield(0, "77:3640/9999.0@vornnet");
    const char text[] = "\x01PID: x\rtext\r\n\0more\r";
    const std::string texts(text, sizeof text - 1);
    ASSERT_TRUE(ReadJamBase(BaseHeader() + Header(1, 0, 0, static_cast<uint32_t>(texts.size()), fields), texts,
                            messages, skipped, why));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Message.FromName, std::string(35, 'A'));
    EXPECT_EQ(messages[0].Message.ToName, "Za[2Jrin");
    EXPECT_EQ(messages[0].Message.Subject.size(), 71u);
    EXPECT_EQ(FtnAddressText(messages[0].Message.From), "77:3640/9999");
    EXPECT_EQ(messages[0].Message.Text, "text\rmore\r");
}

}  // namespace
