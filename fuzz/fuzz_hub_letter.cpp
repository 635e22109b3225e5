// The hub's readers on arbitrary bytes: a stored *.MSG message, a JAM
// base (the bytes as its header file and as its text file), the
// application letter in its text (and the bytes as a letter file), the
// segment's node numbers and the answered record. Each either refuses the
// bytes with a reason or reads them; the segment line made from whatever
// was read is one line of fields without blanks, control bytes or empty
// fields, starting with the node number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hub/answered_file.h"
#include "hub/application_letter.h"
#include "hub/jam_base.h"
#include "hub/segment_line.h"
#include "hub/stored_message.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckSegmentLine(const ApplicationLetter& letter) {
    std::string line = SegmentLine(5, LetterNodelistLine(letter), "IBN");
    Check(line.rfind(",5,", 0) == 0);
    for (char ch : line) {
        auto byte = static_cast<unsigned char>(ch);
        Check(byte > 32 && byte != 127);
    }
    Check(line.find(",,") == std::string::npos && line.back() != ',');
    size_t fields = 0;
    for (char ch : line) fields += ch == ',';
    Check(fields >= 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    StoredMessage message;
    std::string why;
    if (ReadStoredMessage(bytes, message, why)) {
        Check(why.empty());
        Check(message.FromName.size() <= 36 && message.ToName.size() <= 36 && message.Subject.size() <= 72);
        Check(message.Text.find('\0') == std::string::npos);
        Check(message.Text.empty() || message.Text.back() == '\r');
        ApplicationLetter letter = ReadApplicationLetter(message.Text);
        CheckSegmentLine(letter);
        SortableMessageDate(message.Date);
    } else {
        Check(!why.empty());
    }
    std::vector<JamMessage> jam;
    std::vector<std::string> skipped;
    why.clear();
    if (ReadJamBase(bytes, bytes, jam, skipped, why)) {
        Check(why.empty());
        for (const std::string& line : skipped) Check(!line.empty());
        for (const JamMessage& read : jam) {
            Check(read.Message.FromName.size() <= 35 && read.Message.Subject.size() <= 71);
            Check(read.Message.Text.find('\0') == std::string::npos);
            Check(read.Message.Text.empty() || read.Message.Text.back() == '\r');
            CheckSegmentLine(ReadApplicationLetter(read.Message.Text));
        }
    } else {
        Check(!why.empty() && jam.empty());
    }
    ApplicationLetter file = ReadApplicationLetter(bytes);
    Check(file.Text.size() <= 2 * size + 1);
    CheckSegmentLine(file);
    for (int node : SegmentNodes(bytes)) Check(node >= 0 && node <= 99999);
    for (const auto& [key, node] : ReadAnswered(bytes)) Check(!key.empty() && node > 0);
    return 0;
}
