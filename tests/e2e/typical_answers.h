// The answers of a typical run as the sysop types them, shared by the tests
// that drive the whole program.
#pragma once

// The thirty answers of the form: a field that is typed full moves on by
// itself, a shorter one ends with Enter.
inline constexpr const char* TypicalFormKeys =
    "The Quiet Harbor\r"
    "Alex\r"
    "Sampleton\r"
    "12 Main St.\r"
    "Millbrook\r"
    "TX"
    "75001"
    "1234"
    "Harbor Master\r"
    "\r"
    "214"
    "555"
    "1000"
    "214"
    "555"
    "2000"
    "07"
    "04"
    "68"
    "9600\r"
    "Wildcat\r"
    "Y"
    "FrontDoor\r"
    "Squish\r"
    "Y"
    "y"
    "N"
    "120\r"
    "3\r"
    "Y";

// Seventeen echo answers: rows 3 and 17 as "Y", row 1 as "y".
inline constexpr const char* TypicalEchoKeys = "yNYNNNNNNNNNNNNNY";
