// Start-up, the speaker, the palette, the text-mode reset and the exits.
#include <cstdio>
#include <string>

#include "console/alarms.h"
#include "console/backend.h"
#include "console/break_check.h"
#include "console/console.h"
#include "console/vga_palette.h"

DacEntry Palette[256];
bool PaletteDirty = false;

void ResetKeyboard();
void NoteToneStep();

namespace {

std::string endReason;

}  // namespace

void SetEndReason(std::string_view why) {
    if (endReason.empty()) endReason = why;
}

std::string_view EndReason() { return endReason; }

void StartConsole() {
    endReason.clear();
    ResetKeyboard();
    StartupAttr = 0x07;
    LoadVgaPalette();
    ResetScreenMemory();
    BackendStart();
    ClearAlarms();
}

void ToneOn(int hz) {
    NoteToneStep();
    if (hz <= 18) return;  // the timer cannot go that low: the old tone goes on
    BackendTone(hz);
}

void ToneOff() {
    NoteToneStep();
    BackendTone(0);
}

DacEntry ReadDac(int index) { return Palette[index & 0xFF]; }

void WriteDac(int index, DacEntry entry) {
    entry.Red &= 63;
    entry.Green &= 63;
    entry.Blue &= 63;
    Palette[index & 0xFF] = entry;
    PaletteDirty = true;
}

void LoadVgaPalette() {
    for (int i = 0; i < 256; ++i) Palette[i] = DefaultDacEntry(i);
    PaletteDirty = true;
}

void ResetTextMode() {
    CheckBreak();
    BackendPresent();  // the last frame of whatever came before is seen
    LoadVgaPalette();
    ResetScreenMemory();
}

void RuntimeError(int code, std::string_view location) {
    if (code < 1 || code > 255) code = code < 1 ? 1 : 255;  // an exit status holds 1-255
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", code);
    PutText("Runtime error ");
    PutText(digits);
    PutText(" at ");
    PutText(location);
    PutText(".");
    PutLine();
    SetEndReason("error");
    EndProgram(code);
}

void EndProgram(int status) {
    BackendTone(0);
    BackendPresent();
    BackendExit(status);
}
