// Packet bytes in tests: written as hex, shown as hex when they differ.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// "0f 27 01 00" (blanks anywhere) as bytes.
inline std::string Bytes(std::string_view hex) {
    std::string out;
    int high = -1;
    for (char ch : hex) {
        int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            out += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    return out;
}

inline std::string Hex(std::string_view bytes) {
    std::string out;
    char two[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
        if (i > 0) out += (i % 16 == 0) ? '\n' : ' ';
        out += two;
    }
    return out;
}

// A C string's bytes with its NUL.
inline std::string WithNul(std::string_view text) { return std::string(text) + '\0'; }
