#include "platform/host.h"

#include <cstdlib>

#include "platform/process.h"

namespace platform {

namespace {
Host *current = nullptr;
}

Host &host() {
  if (!current) std::abort();  // a host is installed before the program runs
  return *current;
}

void setHost(Host *h) {
  current = h;
}

void exitProgram(int status) {
  if (current) current->finish(status);
  std::exit(status);
}

}  // namespace platform
