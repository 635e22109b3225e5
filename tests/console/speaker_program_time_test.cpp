// The times the speaker is given: the program's own, on the schedule of its
// pauses, however late the device wakes it and however long it takes to
// draw. A device of the test's own with a clock that wakes late.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "late_wakeups.h"
#include "speaker_simulation.h"
#include "ui/tune.h"

namespace {

using namespace speaker_simulation;

constexpr int64_t StartUs = 5000000;

struct LateDevice {
    int64_t WallUs = StartUs;
    bool Late = false;        // wakes late and takes time to draw
    int64_t WorkUs = 0;       // added at the next present: the program's own work
    int Presents = 0;
    int Waits = 0;
    std::vector<Call> Calls;  // every tone call: the time given, the clock at the call
};

LateDevice Device;

void DeviceStart() {}
void DevicePresent() {
    if (Device.Late) Device.WallUs += Device.Presents == 0 ? 3000 : 40;  // the first draws the whole screen
    Device.WallUs += Device.WorkUs;
    Device.WorkUs = 0;
    ++Device.Presents;
}
int64_t DeviceNowUs() { return Device.WallUs; }
void DeviceWait(int64_t deadlineUs, bool stopOnKey) {
    if (stopOnKey) {
        if (!KeyQueueEmpty()) return;
        Device.WallUs += 5000;  // a key, 5 ms later
        PushKeyByte(13);
        return;
    }
    if (deadlineUs > Device.WallUs) Device.WallUs = deadlineUs;
    if (Device.Late) Device.WallUs += WakeUpLateUs(Device.Waits++);
}
void DeviceTone(int hz) { Device.Calls.push_back({{ProgramTimeUs(), hz}, Device.WallUs}); }
void DeviceExit(int status) { throw ProgramEnded{status}; }

const ConsoleBackend LateBackend = {DeviceStart, DevicePresent, DeviceNowUs, DeviceWait, DeviceTone, DeviceExit};

class ProgramTimeTest : public ::testing::Test {
protected:
    void Begin(bool late) {
        Device = LateDevice{};
        Device.Late = late;
        UseBackend(LateBackend);
        StartConsole();
    }
    void TearDown() override { HeadlessReset(); }
};

void PlayFarewell() {
    for (int chirp = 0; chirp < 12; ++chirp) PlayTune(ChirpTune);
}

TEST_F(ProgramTimeTest, FarewellKeepsTheTimesOfItsPausesHoweverLateTheWakeUps) {
    Begin(false);
    PlayFarewell();
    const std::vector<Call> onTime = Device.Calls;

    Begin(true);
    PlayFarewell();
    ASSERT_EQ(Device.Calls.size(), onTime.size());
    for (size_t i = 0; i < onTime.size(); ++i) {
        EXPECT_EQ(Device.Calls[i].Change.AtUs, onTime[i].Change.AtUs) << "call " << i;
        EXPECT_EQ(Device.Calls[i].Change.Hz, onTime[i].Change.Hz) << "call " << i;
        EXPECT_GE(Device.Calls[i].ArrivesUs, Device.Calls[i].Change.AtUs);
    }
    EXPECT_EQ(onTime.back().Change.AtUs - onTime.front().Change.AtUs, 12 * 131000) << "the farewell's last silence";
    // The pauses do not add the late wake-ups up: the farewell ends on time,
    // not 12 x 13 wake-ups later.
    EXPECT_LT(Device.WallUs - StartUs - 12 * 131000, 1000);

    // Through the audio thread: the same samples, to the last one.
    Played late = Play(Device.Calls, StartUs + 7001, StartUs + 2000000);
    Played exact = Play(onTime, StartUs + 7001, StartUs + 2000000);
    EXPECT_EQ(late.Samples, exact.Samples);
    std::vector<ToneRun> runs = Runs(late.Hz);
    ASSERT_EQ(runs.size(), 1u + 12 * 3);
    for (int chirp = 0; chirp < 12; ++chirp) {
        EXPECT_EQ(runs[1 + 3 * chirp].Length, 1440) << "1800 Hz, chirp " << chirp;
        EXPECT_EQ(runs[2 + 3 * chirp].Length, 48) << "2000 Hz, chirp " << chirp;
        if (chirp < 11) {
            EXPECT_EQ(runs[3 + 3 * chirp].Length, 4800) << "silence, chirp " << chirp;
        }
    }
    EXPECT_EQ(runs.back().First - runs[1].First, 11 * 6288 + 1488);
}

TEST_F(ProgramTimeTest, WorkOrAKeyBetweenTuneStepsStartsTheScheduleAfreshOnlyWhenItMust) {
    struct Case {
        const char* Name;
        int64_t DrawingUs;  // what showing the screen in the first step costs
        bool ReadKey;       // a key is read between the steps
        bool OnSchedule;    // the second tone is stamped where the first step ended
    };
    const Case cases[] = {
        {"drawing for 15 ms is absorbed", 15000, false, true},
        {"drawing for 40 ms starts afresh", 40000, false, false},
        {"a key read starts afresh", 0, true, false},
    };
    for (const Case& c : cases) {
        Begin(false);
        ToneOn(1800);
        Device.WorkUs = c.DrawingUs;
        Pause(10);
        if (c.ReadKey) GetKey();
        ToneOn(2000);
        ASSERT_EQ(Device.Calls.size(), 2u) << c.Name;
        int64_t expected = c.OnSchedule ? StartUs + 10000 : Device.Calls[1].ArrivesUs;
        EXPECT_EQ(Device.Calls[1].Change.AtUs, expected) << c.Name;
        Pause(10);
        EXPECT_EQ(Device.WallUs, expected + 10000) << c.Name;
    }
}

TEST_F(ProgramTimeTest, PauseOutsideATuneLastsItsWholeLengthOnceTheScreenIsShown) {
    Begin(false);
    Device.WorkUs = 3000;
    Pause(200);
    EXPECT_EQ(Device.WallUs, StartUs + 203000);
    ToneOn(1800);
    ASSERT_EQ(Device.Calls.size(), 1u);
    EXPECT_EQ(Device.Calls[0].Change.AtUs, StartUs + 203000);
}

}  // namespace
