// Clock and waits, through the host's one waiting primitive.
#pragma once

#include <cstdint>

namespace platform {

void delayMs(int ms);  // waits ms milliseconds (0 or less: no wait)
int64_t nowMs();       // host clock in milliseconds
int64_t nowUs();
uint32_t calendarSeconds();  // wall-clock time in seconds, for the random seed

}  // namespace platform
