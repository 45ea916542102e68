// SPDX-License-Identifier: GPL-3.0-or-later
// Records what the mouse driver hands its installed handler, for the tests
// of the driver and of the hosts that feed it.
#pragma once

#include <ostream>
#include <vector>

namespace mouse_reports {

struct Report {
  int conditions, buttons, x, y;
  bool operator==(const Report &) const = default;
};
inline void PrintTo(const Report &r, std::ostream *os) {
  *os << "{" << r.conditions << ", " << r.buttons << ", " << r.x << ", " << r.y << "}";
}

// Every report since the test last cleared it, oldest first.
inline std::vector<Report> reports;
// A handler for MouseDriver::install.
inline void recordReport(int conditions, int buttons, int x, int y) {
  reports.push_back({conditions, buttons, x, y});
}

}  // namespace mouse_reports
