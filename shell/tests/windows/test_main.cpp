// The Windows test programs' main: GoogleTest's, ending as the program does
// (main.cpp's end_process), output flushed and then _Exit, without the static
// destructors. One of them, the C++ runtime's, deletes its thread-local key,
// and winpthreads can wait forever for the key lock once many threads have
// come and gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  std::fflush(nullptr);
  std::_Exit(code);
}
