// Silent for now: the outputs follow.
#include "console/speaker/speaker.h"

void SpeakerTone(int) {}
void SpeakerShutdown() {}
void SpeakerEmergencySilence() {}
