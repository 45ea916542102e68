// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down of a run. The program and every in-process test
// fixture set the shared state up through these, so they cannot drift apart.
#pragma once

namespace owl {

// Start-up once the graphics drivers are registered: graphics on the display
// the host finds (a VGA runs as the 640x350 EGA, an MCGA as the 640x200 CGA),
// the shared state as the menu expects it (driver and mode, screen size and
// centre, the exit question's save-under buffer, the two speech buffers, menu
// key 'x', activity key 0, voice on) and the random generator seeded, once
// every sound library has passed the check slbtool check makes. Throws
// platform::FatalExit when graphics cannot start, memory is short or a sound
// library is missing or damaged (the message of a failed open or clip).
void startUp();

// The end of a run: graphics closed, buffers released, waiting keys dropped.
void shutDown();

}  // namespace owl
