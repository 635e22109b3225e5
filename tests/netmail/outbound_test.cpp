// The outbound and the inbound on disk: the .out made or added to under the
// node's .bsy, a busy or unreadable one left as it is, and packets dropped
// whole under their own names.
#include "netmail/outbound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "netmail/inbound.h"
#include "netmail/netmail_clock.h"
#include "netmail/netmail_files.h"
#include "netmail/packet.h"
#include "netmail_folder.h"

namespace fs = std::filesystem;

namespace {

// Waits at most 300 ms for a .bsy, so the case where one stays held ends soon.
class FolderTest : public NetmailFolderTest {
protected:
    FolderTest() : NetmailFolderTest(300) {}
};

// Goes to net 3640, node 1, which is why the tests look for 0e380001 files. The serial is left
// unset; queueing or dropping the letter fills it in, and the tests read it back from there.
NetmailLetter Application(const std::string& body) {
    NetmailLetter letter;
    letter.From = {77, 3640, 9999};
    letter.To = {77, 3640, 1};
    letter.FromName = "John Smith";
    letter.ToName = "Zarin";
    letter.Subject = "Vorn Net node number request";
    letter.Program = "vornapp 1.0.0";
    letter.Body = body;
    return letter;
}

// The packed messages of a packet: each one's text.
std::vector<std::string> Texts(const std::string& packet) {
    std::vector<std::string> texts;
    // Messages follow the header directly. Each starts with the word 2, low byte first, and two
    // zero bytes close the packet, so a first byte other than 2 ends the loop.
    size_t at = PacketHeaderSize;
    while (at + 2 <= packet.size() && packet[at] == 2) {
        // Steps over the 34 fixed bytes, then over three NUL-ended strings (receiver, sender,
        // subject) to the text. This counts on a whole packet, where each of those NULs is
        // present.
        at += 34;
        for (int field = 0; field < 3; ++field) at = packet.find('\0', at) + 1;
        size_t end = packet.find('\0', at);
        texts.push_back(packet.substr(at, end - at));
        at = end + 1;
    }
    return texts;
}

TEST(FlowFileStem, IsNetAndNodeInHex) {
    // Four hex digits each for net and node: 3640 is 0e38 and 1 is 0001. The zone, 77 here and 2
    // below, does not show in the name.
    EXPECT_EQ(FlowFileStem({77, 3640, 1}), "0e380001");
    EXPECT_EQ(FlowFileStem({2, 65535, 0}), "ffff0000");
}

TEST_F(FolderTest, AFirstMessageMakesTheOut) {
    NetmailLetter letter = Application("first\r");
    OutboundQueued queued;
    std::string why;
    ASSERT_TRUE(QueueInOutbound(Folder.string(), letter, queued, why)) << why;
    EXPECT_EQ(queued.OutFile, In("0e380001.out"));
    EXPECT_FALSE(queued.Added);
    // The .out alone: no .bsy, no temporary file left.
    EXPECT_EQ(Names(), std::set<std::string>{"0e380001.out"});
    std::string packet = Read(queued.OutFile);
    size_t end = 0;
    ASSERT_TRUE(FindPacketEnd(packet, end, why)) << why;
    // The end found lies before the two closing zero bytes, which is where a further message would
    // go.
    EXPECT_EQ(end, packet.size() - 2);
    // 9999 is 0x270F, stored low byte first. The length is given so that the string is built from
    // exactly two bytes.
    EXPECT_EQ(packet.substr(0, 2), std::string("\x0f\x27", 2));  // from node 9999
    ASSERT_EQ(Texts(packet).size(), 1u);
    EXPECT_NE(Texts(packet)[0].find("\x01MSGID: 77:3640/9999 "), std::string::npos);
}

TEST_F(FolderTest, AWaitingOutIsAddedToWithItsHeaderKept) {
    // Netmail the sysop's tosser queued before, with its own header.
    PackedMessage other;
    // Packed by hand rather than queued, so that the waiting packet owes nothing to the code under
    // test's own header choices.
    other.ToName = "Zarin";
    other.FromName = "Sysop";
    other.Subject = "hello";
    other.Text = "already waiting\r";
    // The password, the old date and the last two numbers differ from what a new packet would be
    // given, so a header written afresh would fail the comparison below.
    std::string waiting = PacketHeaderBytes({{77, 3640, 9999}, {77, 3640, 1}, {2025, 5, 5, 5, 5, 5}, "secret"}, 3, 4) +
                          PackedMessageBytes(other) + std::string(2, '\0');
    Write(In("0e380001.out"), waiting);

    std::string why;
    OutboundQueued queued;
    NetmailLetter first = Application("first\r");
    ASSERT_TRUE(QueueInOutbound(Folder.string(), first, queued, why)) << why;
    EXPECT_TRUE(queued.Added);
    NetmailLetter second = Application("second\r");
    ASSERT_TRUE(QueueInOutbound(Folder.string(), second, queued, why)) << why;

    std::string packet = Read(In("0e380001.out"));
    // The whole header is compared byte for byte: adding a message must not touch its date or
    // password.
    EXPECT_EQ(packet.substr(0, PacketHeaderSize), waiting.substr(0, PacketHeaderSize));
    std::vector<std::string> texts = Texts(packet);
    ASSERT_EQ(texts.size(), 3u);
    // The old message stays first and the new ones follow in the order they were queued.
    EXPECT_EQ(texts[0], "already waiting\r");
    EXPECT_NE(texts[1].find("\rfirst\r"), std::string::npos);
    EXPECT_NE(texts[2].find("\rsecond\r"), std::string::npos);
    // Two letters queued back to back, quite possibly within the same second, still need serials
    // of their own.
    EXPECT_NE(first.Serial, second.Serial);
    EXPECT_EQ(Names(), std::set<std::string>{"0e380001.out"});
}

TEST_F(FolderTest, NothingIsQueuedPastAHeldBusyFileOrABrokenOut) {
    struct Case {
        const char* What;
        std::string Busy;  // empty: no .bsy
        std::string Out;   // empty: no .out
        const char* Why;
    } const cases[] = {
        {"a .bsy held", "binkd 123\n", "", " is held by another program"},
        {"a .out that is not a packet", "", "not a packet at all, but long enough for a header.......", "the waiting "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases share the test's one folder, so what the last case left is cleared first.
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(Folder)) fs::remove(entry.path(), ignored);
        if (!c.Busy.empty()) Write(In("0e380001.bsy"), c.Busy);
        if (!c.Out.empty()) Write(In("0e380001.out"), c.Out);
        // Taken after the setup and before the call, so a .bsy or temporary file left by the
        // failed attempt shows as a difference.
        const std::set<std::string> before = Names();

        NetmailLetter letter = Application("x\r");
        OutboundQueued queued;
        std::string why;
        EXPECT_FALSE(QueueInOutbound(Folder.string(), letter, queued, why));
        EXPECT_NE(why.find(c.Why), std::string::npos) << why;
        // Everything as it was: someone else's .bsy kept, ours gone.
        EXPECT_EQ(Names(), before);
        // The names alone would not show a file rewritten in place, so the contents are compared
        // as well.
        if (!c.Busy.empty()) {
            EXPECT_EQ(Read(In("0e380001.bsy")), c.Busy);
        }
        if (!c.Out.empty()) {
            EXPECT_EQ(Read(In("0e380001.out")), c.Out);
        }
    }
}

// The folder is not created on demand: the call fails at making its first file, and the parent
// folder stays empty.
TEST_F(FolderTest, AMissingOutboundQueuesNothing) {
    NetmailLetter letter = Application("x\r");
    OutboundQueued queued;
    std::string why;
    EXPECT_FALSE(QueueInOutbound(In("gone"), letter, queued, why));
    EXPECT_NE(why.find("cannot make "), std::string::npos) << why;
    EXPECT_TRUE(Names().empty());
}

TEST_F(FolderTest, PacketsDroppedInAnInboundGetNamesOfTheirOwn) {
    std::set<std::string> packets;
    std::set<uint32_t> serials;
    for (int i = 0; i < 3; ++i) {
        NetmailLetter letter = Application("saved\r");
        // Sender and receiver are the same address here, as for a letter that a node puts into its
        // own inbound.
        letter.From = letter.To;
        std::string name, why;
        ASSERT_TRUE(DropInInbound(Folder.string(), letter, name, why)) << why;
        // Eight hex digits of the serial in lower case, then ".pkt": 8 + 4 = 12.
        EXPECT_EQ(name.size(), 12u);
        EXPECT_EQ(name.substr(8), ".pkt");
        EXPECT_EQ(name.substr(0, 8).find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        packets.insert(name);
        serials.insert(letter.Serial);
        size_t end = 0;
        std::string packet = Read(In(name));
        ASSERT_TRUE(FindPacketEnd(packet, end, why)) << why;
    }
    // Sets drop duplicates, so three entries from three drops mean that no name and no serial was
    // given twice.
    EXPECT_EQ(packets.size(), 3u);
    EXPECT_EQ(serials.size(), 3u);
    EXPECT_EQ(Names(), packets);  // and no temporary file
}

// Packets of the names the clock gives next already wait: the drop takes a
// later serial, for its name and its MSGID alike.
TEST_F(FolderTest, APacketNameInUseMovesTheSerialOn) {
    // Read before the drop, so the 40 names taken below begin no later than the clock's serial at
    // the time of the drop.
    const uint32_t now = SerialNow();
    std::set<std::string> waiting;
    for (uint32_t serial = now; serial < now + 40; ++serial) {
        waiting.insert(SerialText(serial) + ".pkt");
        Write(In(SerialText(serial) + ".pkt"), "someone else's");
    }
    NetmailLetter letter = Application("saved\r");
    std::string name, why;
    ASSERT_TRUE(DropInInbound(Folder.string(), letter, name, why)) << why;
    EXPECT_EQ(waiting.count(name), 0u) << name;
    // The letter must hold the serial finally used, not the first one tried.
    EXPECT_EQ(name, SerialText(letter.Serial) + ".pkt");
    std::vector<std::string> texts = Texts(Read(In(name)));
    ASSERT_EQ(texts.size(), 1u);
    // The MSGID inside the packet has to carry that serial too, so a letter packed before its
    // serial moved on would fail here.
    EXPECT_NE(texts[0].find("MSGID: 77:3640/9999 " + SerialText(letter.Serial) + "\r"), std::string::npos);
    // The files in the way keep their contents: a name in use is passed over, never written to.
    for (const std::string& other : waiting) EXPECT_EQ(Read(In(other)), "someone else's");
    EXPECT_EQ(Names().size(), waiting.size() + 1);
}

TEST_F(FolderTest, AStartUpCheckRefusesWhatIsNoFolder) {
    // An ordinary file serves twice: as the path that is no folder, and as a bystander that must
    // still be there after the check of the good folder.
    Write(In("a file"), "x");
    std::string absolute, why;
    EXPECT_TRUE(CheckNetmailFolder(Folder.string(), absolute, why)) << why;
    EXPECT_TRUE(fs::path(absolute).is_absolute());
    EXPECT_EQ(Names(), std::set<std::string>{"a file"});  // the trial file gone again
    EXPECT_FALSE(CheckNetmailFolder(In("a file"), absolute, why));
    EXPECT_FALSE(CheckNetmailFolder(In("missing"), absolute, why));
}

}  // namespace
