// SPDX-License-Identifier: GPL-3.0-or-later
// The clips the program says, per sound library, under the names the
// libraries store them by (upper case). Each library must hold every clip
// said while it is open.
#pragma once

#include <string>
#include <vector>

namespace owl {

struct LibraryCatalog {
  std::string file;                // library file name, as the program opens it
  std::vector<std::string> clips;  // distinct clip names, upper case
};

// banger.slb (22 clips), abcsong.slb (1), alphabet.slb (64).
const std::vector<LibraryCatalog> &clipCatalog();

}  // namespace owl
