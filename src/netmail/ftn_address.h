// A node's FidoNet-style address, zone:net/node (no point: every address
// this program sends from or to is a node's).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FtnAddress {
    uint16_t Zone = 0;
    uint16_t Net = 0;
    uint16_t Node = 0;
};

// "77:3640/1": three decimal numbers of 0 to 65535 (a zone of 0 refused).
bool ParseFtnAddress(std::string_view text, FtnAddress& address);
std::string FtnAddressText(const FtnAddress& address);
