/*
 * Reads /proc/self/cmdline, where a NUL ends each argument, and splits it into strings; if the
 * file cannot be opened the list is empty.
 */
#include <cstdio>

#include "platform/args.h"

namespace platform {

std::vector<std::string> process_arguments() {
  std::string cmdline;
  if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) cmdline.append(buf, n);
    std::fclose(f);
  }
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < cmdline.size()) {
    auto end = cmdline.find('\0', start);
    // Without a final NUL, the rest is the last argument.
    if (end == std::string::npos) end = cmdline.size();
    args.push_back(cmdline.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

}  // namespace platform
