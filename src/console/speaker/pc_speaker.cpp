#include "console/speaker/pc_speaker.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace {

// The programmable interval timer's input clock; the speaker sounds at this
// rate divided by the divisor the ioctl takes.
constexpr long TimerHz = 1193180;

std::atomic<int> ConsoleFd{-1};

}  // namespace

bool PcSpeakerOpen() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (ioctl(fd, KIOCSOUND, 0L) != 0) {
        close(fd);
        return false;
    }
    ConsoleFd = fd;
    return true;
}

void PcSpeakerTone(int hz) {
    int fd = ConsoleFd.load();
    if (fd < 0) return;
    ioctl(fd, KIOCSOUND, hz > 0 ? TimerHz / hz : 0L);
}

void PcSpeakerClose() {
    int fd = ConsoleFd.exchange(-1);
    if (fd < 0) return;
    ioctl(fd, KIOCSOUND, 0L);
    close(fd);
}

void PcSpeakerSilence() {
    int fd = ConsoleFd.load();
    if (fd >= 0) ioctl(fd, KIOCSOUND, 0L);
}
