#include "ui/prompt.h"

#include "console/console.h"

namespace {

// The lower-case letter runs right through "eNTER" (columns 34-38) and back.
struct PromptFrame {
    int Column;
    const char* Text;
};

constexpr PromptFrame PromptFrames[8] = {
    {34, "En"}, {35, "Nt"}, {36, "Te"}, {37, "Er"},
    {37, "eR"}, {36, "tE"}, {35, "nT"}, {34, "eN"},
};

constexpr int PromptColumn = 28;
constexpr int PromptRow = 23;
constexpr int FrameMilliseconds = 200;

void (*promptHook)() = nullptr;

}  // namespace

void SetPromptHook(void (*hook)()) { promptHook = hook; }

void PromptComesUp() {
    if (promptHook != nullptr) promptHook();
}

void PressEnterPrompt() {
    PromptComesUp();
    do {
        PutLine();
        SetForeground(15);
        MoveCursor(PromptColumn, PromptRow);
        PutLine("Press eNTER to continue!");
        Pause(FrameMilliseconds);
        for (int frame = 0; frame < 8; ++frame) {
            if (KeyWaiting()) continue;
            MoveCursor(PromptFrames[frame].Column, PromptRow);
            PutText(PromptFrames[frame].Text);
            if (frame < 7) Pause(FrameMilliseconds);
        }
    } while (!KeyWaiting());
    GetKey();  // of an extended key only the 0 goes; its scan code stays queued
}
