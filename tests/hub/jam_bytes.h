// A JAM base's bytes as a tosser writes them, for the tests: the 1024-byte
// base header, then each message's 76-byte header and its subfields.
#pragma once

#include <cstdint>
#include <string>

inline void JamLong(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

inline std::string JamSubfield(uint16_t id, const std::string& data) {
    std::string field(8, '\0');
    field[0] = static_cast<char>(id & 0xFF);
    field[1] = static_cast<char>(id >> 8);
    JamLong(field, 4, static_cast<uint32_t>(data.size()));
    return field + data;
}

// One message's header, its text at `offset` in the text file, written
// 2027-01-04 09:27.
inline std::string JamHeader(uint32_t number, uint32_t attribute, uint32_t offset, uint32_t length,
                             const std::string& subfields) {
    std::string header(76, '\0');
    header.replace(0, 4, std::string("JAM\0", 4));
    header[4] = 1;  // revision
    JamLong(header, 8, static_cast<uint32_t>(subfields.size()));
    JamLong(header, 0x24, 1799054820u);
    JamLong(header, 0x30, number);
    JamLong(header, 0x34, attribute);
    JamLong(header, 0x3C, offset);
    JamLong(header, 0x40, length);
    return header + subfields;
}

inline std::string JamBaseHeader() {
    std::string header(1024, '\0');
    header.replace(0, 4, std::string("JAM\0", 4));
    return header;
}

constexpr uint32_t JamDeleted = 0x80000000u;
