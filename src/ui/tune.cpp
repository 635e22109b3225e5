#include "ui/tune.h"

#include "console/console.h"

const ToneStep ChirpTune[4] = {{1800, 0, 3, 10}, {2000, 0, 1, 1}, {-1, 0, 100, 1}, {0, 0, 0, 0}};

void PlayTune(const ToneStep*) { ToneOff(); }
