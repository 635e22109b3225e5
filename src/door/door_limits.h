// The door's rules for a caller's time: the minutes the BBS gives the caller,
// a notice on the bottom row one minute before they run out, and the end of
// the door (with a notice) once they have, or once no key has come for the
// idle limit. The door ends only where the program waits for a key.
#pragma once

#include <cstdint>

struct DoorLimits {
    // Minutes the caller has left (negative: no limit); 0 ends the door at
    // once with the notice of a time that is up.
    long MinutesLeft = -1;
    // Minutes without a key after which the door ends (0 or less: never).
    long IdleMinutes = 0;
    // Microseconds in one of those minutes (a test hook shortens it).
    int64_t MinuteUs = 60 * int64_t{1000000};
};

// The limits for the next StartDoorLimits.
void SetDoorLimits(const DoorLimits& limits);
// Starts the clock of the limits set; called once the console has started.
void StartDoorLimits();

// The texts the caller sees.
extern const char* const DoorOneMinuteNotice;
extern const char* const DoorTimeUpNotice;
