// Alarms on the device's clock that the console's waits honour, and a line
// of text shown on the bottom row over whatever the program shows.
//
// A key-wait alarm is called only where the program waits for a key (or
// looks whether one is waiting), so that what it does there can end the
// program without cutting a save, a fade or a tune short; any other wait
// sleeps as if it were not set. An any-wait alarm is called from every wait.
// Either may set itself again from its routine. Nothing here knows what the
// alarms are for.
#pragma once

#include <cstdint>
#include <string_view>

using AlarmRoutine = void (*)(int64_t nowUs);

// Sets (atUs >= 0) or clears (atUs < 0) the alarm.
void SetKeyWaitAlarm(int64_t atUs, AlarmRoutine routine);
void SetAnyWaitAlarm(int64_t atUs, AlarmRoutine routine);
void ClearAlarms();

// When the last key byte (or Ctrl-Break) arrived; the console's start
// until then.
int64_t LastKeyArrivalUs();
void NoteKeyArrival();

// A line on the bottom row, centred, white on red, over what video memory
// holds there, until untilUs on the device's clock (-1: until the end).
// Video memory is not touched: the device shows it in its next frame.
void ShowBottomLine(std::string_view text, int64_t untilUs);
// The line shown now; empty when none.
std::string_view BottomLineText();
// The cells of the bottom row with the line over them.
constexpr uint8_t BottomLineAttr = 0x4F;

// The console's wait on the device: BackendWait with the alarms and the
// bottom line's end in between.
void ConsoleWait(int64_t deadlineUs, bool stopOnKey);
