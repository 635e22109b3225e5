#include "console/speaker/output_start.h"

bool OutputPlays(OutputStart& start, int frames, int64_t writeBeganUs, int64_t writeReturnedUs, int64_t periodUs,
                 int64_t mostFrames) {
    start.Frames += frames;
    // A write that finds room returns at once; half a period's wait is the
    // output taking samples.
    return writeReturnedUs - writeBeganUs >= periodUs / 2 || start.Frames >= mostFrames;
}
