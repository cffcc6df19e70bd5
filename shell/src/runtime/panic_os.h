// The per-OS half of the panic runtime: threads, their names and the
// main-thread test (panic_posix.cpp, panic_win.cpp). capture_backtrace is
// defined there too.
#pragma once

#include <cstddef>
#include <string>

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace runtime::os {

#if defined(_WIN32)
using NativeThread = void*;  // the thread's HANDLE
#else
using NativeThread = pthread_t;
#endif

// What every thread started by start_thread runs (panic.cpp); owns `args`.
void run_thread(void* args);

// Starts run_thread(args) on a new thread with a stack of at least
// stack_size bytes. A detached thread gives no handle to join. Throws
// std::system_error (and leaves `args` to the caller) when that fails.
NativeThread start_thread(void* args, std::size_t stack_size, bool detached);
void join_thread(NativeThread thread);

// Names the calling thread for debuggers and system tools; best effort.
void set_current_thread_name(const std::string& name);

bool is_main_thread();

}  // namespace runtime::os
