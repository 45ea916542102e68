// SPDX-License-Identifier: GPL-3.0-or-later
// Menu item I: the parents' screen. The voice switch (S), the letter style
// (F) and help on leaving the activities.
#pragma once

namespace owl {

void adultControl();

}  // namespace owl
