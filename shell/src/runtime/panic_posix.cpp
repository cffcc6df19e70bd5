/*
 * Supplies threads, their names and stack traces through pthreads and glibc's backtrace calls.
 * start_thread hands its argument block to thread_entry, which only adapts the pthread signature
 * to os::run_thread. The trace collects raw frames, drops the innermost ones and makes C++ names
 * readable.
 */
#include <cxxabi.h>
#include <execinfo.h>
#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "runtime/panic.h"
#include "runtime/panic_os.h"

namespace runtime {
namespace {

// "name(mangled+0x1f) [0x...]" -> "name(demangled+0x1f) [0x...]"
std::string demangle_frame(const char* symbol) {
  std::string line = symbol ? symbol : "<unknown>";
  auto open = line.find('(');
  if (open == std::string::npos) return line;
  auto end = line.find_first_of("+)", open);
  // An empty name, as in app(+0x1f), leaves nothing to demangle. In app(_Z3foov+0x1f) the part
  // between the bracket and the plus becomes foo().
  if (end == std::string::npos || end == open + 1) return line;
  std::string mangled = line.substr(open + 1, end - open - 1);
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status == 0 && demangled) {
    line.replace(open + 1, mangled.size(), demangled);
  }
  std::free(demangled);
  return line;
}

void* thread_entry(void* args) {
  os::run_thread(args);
  return nullptr;
}

}  // namespace

std::string capture_backtrace(std::size_t skip) {
  constexpr int kMaxFrames = 128;
  void* frames[kMaxFrames];
  int count = ::backtrace(frames, kMaxFrames);
  char** symbols = ::backtrace_symbols(frames, count);
  std::string out;
  // Frames up to this function's own (sanitizers may add one above it).
  std::size_t own = 0;
  for (int i = 0; symbols && i < std::min(count, 4); ++i) {
    if (std::strstr(symbols[i], "capture_backtrace")) own = static_cast<std::size_t>(i);
  }
  // With own = 0 and skip = 1 the listing starts at frame 2, while the printed numbers restart at
  // 0. The cap at count turns a large skip into an empty trace.
  std::size_t first = std::min<std::size_t>(own + 1 + skip, static_cast<std::size_t>(count));
  for (std::size_t i = first; i < static_cast<std::size_t>(count); ++i) {
    char index[24];
    std::snprintf(index, sizeof index, "%4zu: ", i - first);
    out += index;
    if (symbols) {
      out += demangle_frame(symbols[i]);
    } else {
      char addr[32];
      std::snprintf(addr, sizeof addr, "[%p]", frames[i]);
      out += addr;
    }
    out += '\n';
  }
  // backtrace_symbols returns one block, so a single free covers all its strings.
  std::free(symbols);
  return out;
}

namespace os {

// On Linux the first thread's id equals the process id.
bool is_main_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

// pthread_setname_np refuses longer names instead of shortening them, hence the cut.
void set_current_thread_name(const std::string& name) {
  // The kernel keeps at most 15 bytes of a thread's name.
  std::string os_name = name.substr(0, 15);
  ::pthread_setname_np(::pthread_self(), os_name.c_str());
}

NativeThread start_thread(void* args, std::size_t stack_size, bool detached) {
  pthread_attr_t attr;
  int err = ::pthread_attr_init(&attr);
  if (err != 0) throw std::system_error(err, std::generic_category());
  // A size below PTHREAD_STACK_MIN would be rejected.
  std::size_t size = std::max<std::size_t>(stack_size, PTHREAD_STACK_MIN);
  err = ::pthread_attr_setstacksize(&attr, size);
  if (err == 0 && detached) err = ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t handle{};
  if (err == 0) err = ::pthread_create(&handle, &attr, thread_entry, args);
  ::pthread_attr_destroy(&attr);
  // Pthread calls return their error instead of setting errno. The attribute object is destroyed
  // before the throw, and args stays with the caller.
  if (err != 0) throw std::system_error(err, std::generic_category());
  return handle;
}

void join_thread(NativeThread thread) { ::pthread_join(thread, nullptr); }

}  // namespace os
}  // namespace runtime
