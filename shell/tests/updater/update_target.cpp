// A stand-in for the running shell in the updater's Windows test:
//   update_target <ready-file> <stop-file>
// creates the ready file, then runs until the stop file exists and exits
// with 0 (1 when it never appears within a minute).
#include <windows.h>
#include <shellapi.h>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 3) return 2;
  const HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 2;
  CloseHandle(ready);
  for (int i = 0; i < 6000; ++i) {
    if (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES) return 0;
    Sleep(10);
  }
  return 1;
}
