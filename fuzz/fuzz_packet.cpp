// The reader of a waiting .out (whatever stands in the outbound under that
// name) on arbitrary bytes: it either refuses the bytes with a reason, or
// finds an end after which adding a message gives a packet it reads whole
// again, ending where the added message ends. The same bytes as a file
// made into a message body give text with CR line ends only, no NUL and no
// kludge line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "netmail/message.h"
#include "netmail/packet.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t end = 0;
    std::string why;
    if (FindPacketEnd(bytes, end, why)) {
        Check(why.empty());
        Check(end >= PacketHeaderSize && end + 2 <= size);
        Check(bytes[end] == '\0' && bytes[end + 1] == '\0');
        PackedMessage message;
        message.ToName = "Zarin";
        message.FromName = "Alex Sampleton";
        message.Subject = "Vorn Net node number request";
        message.Text = NetmailBody(bytes.substr(0, 64));
        std::string added = std::string(bytes.substr(0, end)) + PackedMessageBytes(message);
        size_t messageEnd = added.size();
        added += PacketEndBytes();
        size_t again = 0;
        Check(FindPacketEnd(added, again, why));
        Check(again == messageEnd);
    } else {
        Check(!why.empty());
    }

    std::string body = NetmailBody(bytes);
    Check(body.find('\0') == std::string::npos && body.find('\n') == std::string::npos);
    Check(body.empty() || body.back() == '\r');
    Check(body.empty() || body[0] != '\x01');
    Check(body.find("\r\x01") == std::string::npos);
    return 0;
}
