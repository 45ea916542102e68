#include "platform/whole_file.h"

#include <unistd.h>

#include <cstdio>

namespace platform {

bool writeWholeFile(const std::string &path,
                    const std::function<bool(const std::string &tempPath)> &write) {
  const std::string temp = path + ".part" + std::to_string(getpid());
  if (write(temp) && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace platform
