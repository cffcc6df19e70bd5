/*
 * Splits the wide command line with the shell's parser and narrows each argument; a failed split
 * gives an empty list.
 */
#include <windows.h>
#include <shellapi.h>

#include "platform/args.h"
#include "platform/win32_text.h"

namespace platform {

std::vector<std::string> process_arguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (!argv) return args;
  for (int i = 0; i < count; ++i) args.push_back(win32::narrow(argv[i]));
  LocalFree(argv);
  return args;
}

}  // namespace platform
