/*
 * Looks for the autostart flag by comparing whole arguments, so a longer argument that merely
 * contains it does not count.
 */
#include "main/setup.h"
#include "platform/args.h"

namespace shell {

bool is_autostart_launch(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == kAutostartArg) return true;
  }
  return false;
}

std::vector<std::string> process_arguments() { return platform::process_arguments(); }

}  // namespace shell
