// The netmail's waits for a busy mailer told of the signals the console
// catches (POSIX: its self-pipe), so that Ctrl-C, a hang-up or SIGTERM ends
// them at once.
#pragma once

void ConnectNetmailToSignals();
