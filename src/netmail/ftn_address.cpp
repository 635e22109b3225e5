#include "netmail/ftn_address.h"

namespace {

// Digits up to `stop` (or the end), as a number of 0 to 65535.
bool ReadNumber(std::string_view& text, char stop, uint16_t& number) {
    size_t end = stop == '\0' ? text.size() : text.find(stop);
    if (end == std::string_view::npos || end == 0 || end > 5) return false;
    uint32_t value = 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    if (value > 65535) return false;
    number = static_cast<uint16_t>(value);
    text.remove_prefix(stop == '\0' ? end : end + 1);
    return true;
}

}  // namespace

bool ParseFtnAddress(std::string_view text, FtnAddress& address) {
    FtnAddress parsed;
    if (!ReadNumber(text, ':', parsed.Zone) || !ReadNumber(text, '/', parsed.Net) ||
        !ReadNumber(text, '\0', parsed.Node) || !text.empty() || parsed.Zone == 0)
        return false;
    address = parsed;
    return true;
}

std::string FtnAddressText(const FtnAddress& address) {
    return std::to_string(address.Zone) + ':' + std::to_string(address.Net) + '/' + std::to_string(address.Node);
}
