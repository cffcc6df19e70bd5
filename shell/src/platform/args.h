// The running process's command line.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The process's arguments as the OS passed them, the program path first.
std::vector<std::string> process_arguments();

}  // namespace platform
