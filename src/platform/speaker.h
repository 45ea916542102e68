// Speaker tones, as the PC's timer channel 2 gives them.
#pragma once

namespace platform {

// Starts a square wave of hz; a request of 18 Hz or less is ignored (the
// speaker keeps what it was doing). Logs {"ev":"tone","hz":N}.
void sound(int hz);
// Silences the speaker. Logs {"ev":"nosound"}.
void nosound();

}  // namespace platform
