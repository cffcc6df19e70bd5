/*
 * Exercises the panic runtime: the hook chain, guarded bodies, spawned threads, stack traces and
 * process termination. A fixture swaps the hook chain for a recorder, so that its tests can cause
 * panics on the test thread or on workers and compare a snapshot of the records. Tests of the
 * default report capture standard error instead. Termination is tested in child processes, because
 * the handler ends the process it runs in.
 */
#include "runtime/panic.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <future>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Outside the anonymous namespace so that they are exported and named. The
// barrier after each call keeps it from becoming a tail call, which would take
// the caller's frame off the stack.
[[gnu::noinline]] std::string distinctive_caller_frame() {
  std::string trace = runtime::capture_backtrace();
  asm volatile("" ::: "memory");
  return trace;
}

[[gnu::noinline]] std::string distinctive_skipped_frame() {
  std::string trace = runtime::capture_backtrace(1);
  asm volatile("" ::: "memory");
  return trace;
}

// Has to keep a frame of its own: it is the first one left after distinctive_skipped_frame drops
// itself.
[[gnu::noinline]] std::string distinctive_outer_frame() {
  std::string trace = distinctive_skipped_frame();
  asm volatile("" ::: "memory");
  return trace;
}

namespace {

#if defined(_WIN32)
// The explicit length leaves out a terminating null. Empty input makes the measuring call return 0
// and yields an empty string.
std::string narrow(std::wstring_view wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0u, '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  }
  return out;
}

// Wine's ntdll exports wine_get_version and the Windows one does not.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#endif

// The calling thread's stack reservation, as the system reports it.
std::size_t current_stack_size() {
#if defined(_WIN32)
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  // The limits span the whole reservation, not only the pages committed so far.
  return high - low;
#else
  std::size_t size = 0;
  pthread_attr_t attr;
  // Reads the attributes of the running thread; a freshly initialized attr would hold only the
  // defaults.
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
#endif
}

// The calling thread's name as the system keeps it; none when the system
// keeps no thread names (Windows before 10 1607).
std::optional<std::string> current_os_thread_name() {
#if defined(_WIN32)
  using GetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  // Looked up at run time, because older systems lack the function and linking to it would keep
  // the program from starting there.
  const auto get = reinterpret_cast<GetThreadDescriptionFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "GetThreadDescription")));
  if (!get) return std::nullopt;
  PWSTR description = nullptr;
  if (FAILED(get(GetCurrentThread(), &description))) return std::nullopt;
  std::string name = narrow(description);
  LocalFree(description);
  return name;
#else
  // Zero-filled, so a failed call gives an empty name. Linux needs 16 bytes, the null included.
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return std::string(name);
#endif
}

struct Seen {
  std::string thread;
  runtime::PanicInfo info;
};

// Replaces the chain with a recorder for one test and restores it after.
struct HookFixture : ::testing::Test {
  runtime::PanicHook saved;
  // Guards seen, since workers record from their own threads.
  std::mutex mu;
  std::vector<Seen> seen;

  void SetUp() override {
    saved = runtime::take_hook();
    // The recorder holds a pointer to the fixture, so TearDown must replace it before the fixture
    // is gone.
    runtime::set_hook([this](const runtime::PanicInfo& info) {
      std::lock_guard lock(mu);
      seen.push_back({runtime::current_thread_name(), info});
    });
  }
  void TearDown() override { runtime::set_hook(saved); }
  std::vector<Seen> snapshot() {
    // Copies under the lock, so a test can inspect the records without holding it.
    std::lock_guard lock(mu);
    return seen;
  }
};

TEST_F(HookFixture, PanicRunsChainOnceThenUnwinds) {
  int line = 0;
  bool unwound = false;
  try {
    // The panic call must stay on the very next line, since its default argument records the line
    // of the call.
    line = __LINE__ + 1;
    runtime::panic("boom\nsecond line");
  } catch (const runtime::PanicUnwind&) {
    unwound = true;
  }
  EXPECT_TRUE(unwound);
  auto got = snapshot();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].info.message, "boom\nsecond line");
  EXPECT_EQ(got[0].info.file, __FILE__);
  EXPECT_EQ(got[0].info.line, static_cast<std::uint32_t>(line));
  EXPECT_GT(got[0].info.column, 0u);
  EXPECT_EQ(got[0].thread, "main");
}

TEST_F(HookFixture, HooksWrapInInstallOrder) {
  std::vector<std::string> order;
  // Each wrapper keeps the hook it took and calls it after its own entry, so the newest runs first
  // and the recorder last.
  auto inner = runtime::take_hook();  // the recorder
  runtime::set_hook([&order, inner](const runtime::PanicInfo& info) {
    order.push_back("first-installed");
    inner(info);
  });
  auto outer = runtime::take_hook();
  runtime::set_hook([&order, outer](const runtime::PanicInfo& info) {
    order.push_back("second-installed");
    outer(info);
  });
  EXPECT_FALSE(runtime::run_guarded([] { runtime::panic("x"); }));
  EXPECT_EQ(order, (std::vector<std::string>{"second-installed", "first-installed"}));
  EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(HookFixture, RunGuardedTurnsEscapingExceptionsIntoPanics) {
  // Has no what(), so the report carries no message, as with the int below.
  struct NotAnException {};
  EXPECT_TRUE(runtime::run_guarded([] {}));
  EXPECT_FALSE(runtime::run_guarded([] { throw std::runtime_error("bad state"); }));
  EXPECT_FALSE(runtime::run_guarded([] { throw NotAnException{}; }));
  EXPECT_FALSE(runtime::run_guarded([] { throw 42; }));
  auto got = snapshot();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].info.message, "bad state");
  EXPECT_EQ(got[1].info.message, std::nullopt);
  EXPECT_EQ(got[2].info.message, std::nullopt);
  for (const auto& s : got) {
    // Escaped exceptions carry the location inside run_guarded, not that of the throw in this
    // test.
    EXPECT_NE(s.info.file.find("panic.cpp"), std::string::npos);
    EXPECT_GT(s.info.line, 0u);
  }
}

TEST_F(HookFixture, ThrowingHookDoesNotEscape) {
  runtime::set_hook([](const runtime::PanicInfo&) { throw std::runtime_error("hook broke"); });
  // The hook's exception is dropped and panic still throws PanicUnwind, hence false instead of a
  // crash.
  EXPECT_FALSE(runtime::run_guarded([] { runtime::panic("x"); }));
}

TEST_F(HookFixture, SpawnedThreadReportsPanicThroughJoin) {
  auto ok = runtime::spawn_thread("worker ok", [] {});
  auto bad = runtime::spawn_thread("a rather long worker name", [] { runtime::panic("in worker"); });
  auto threw = runtime::spawn_thread("thrower", [] { throw std::logic_error("escaped"); });
  EXPECT_TRUE(ok.join());
  EXPECT_FALSE(bad.join());
  EXPECT_FALSE(bad.join());  // the result stays
  EXPECT_FALSE(threw.join());
  // All three threads are joined by now, so no record can still be on its way. The worker that did
  // not panic leaves none.
  auto got = snapshot();
  ASSERT_EQ(got.size(), 2u);
  // The two workers may panic in either order; sorting by name fixes the indexes used below.
  std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.thread < b.thread; });
  EXPECT_EQ(got[0].thread, "a rather long worker name");
  EXPECT_EQ(got[0].info.message, "in worker");
  EXPECT_EQ(got[1].thread, "thrower");
  EXPECT_EQ(got[1].info.message, "escaped");
}

TEST_F(HookFixture, ThreadGetsItsStackSizeAndOsName) {
  constexpr std::size_t kBig = 8u * 1024 * 1024;
  constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
  struct Case {
    const char* name;
    std::size_t stack;  // requested; 0 for the default
    std::size_t stack_at_least;
    std::size_t stack_below;
    const char* os_name;
  };
  // The first name is cut after 15 bytes, which gives "generated app c". The second has 11 bytes,
  // since ö takes two and ✓ three, and survives whole. Its upper bound of 8 MiB tells the 2 MiB
  // default from a large stack.
  const Case cases[] = {
#if defined(_WIN32)
      {"generated app context creation", kBig, kBig, kAny, "generated app context creation"},
#else
      // Linux keeps 15 bytes.
      {"generated app context creation", kBig, kBig, kAny, "generated app c"},
#endif
      {"w\u00f6rker \u2713", 0, runtime::kDefaultStackSize, kBig, "w\u00f6rker \u2713"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t stack = 0;
    std::optional<std::string> os_name;
    // The body writes to locals by reference, so they are read only after join.
    auto t = runtime::spawn_thread(
        c.name,
        [&] {
          stack = current_stack_size();
          os_name = current_os_thread_name();
        },
        c.stack);
    ASSERT_TRUE(t.join());
    EXPECT_GE(stack, c.stack_at_least);
    EXPECT_LT(stack, c.stack_below);
    if (os_name) {
      EXPECT_EQ(*os_name, c.os_name);
    }
  }
}

TEST_F(HookFixture, DetachedPanicRunsChainAndEndsOnlyThatThread) {
  // A detached thread cannot be joined, so this promise tells the test that the panic is
  // unwinding.
  std::promise<void> after;
  std::atomic<bool> reached_after_panic{false};
  runtime::spawn_detached("detached", [&] {
    // panic runs the recorder before it throws, so by the time this destructor fires the record is
    // already in seen.
    struct Done {
      std::promise<void>& p;
      ~Done() { p.set_value(); }  // runs while the panic unwinds
    } done{after};
    runtime::panic("detached panic");
    reached_after_panic = true;
  });
  after.get_future().wait();
  EXPECT_FALSE(reached_after_panic);
  auto got = snapshot();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].thread, "detached");
}

TEST_F(HookFixture, MovedAndDestroyedThreadsAreJoined) {
  std::atomic<int> ran{0};
  {
    runtime::Thread a = runtime::spawn_thread("a", [&] { ++ran; });
    runtime::Thread b;
    EXPECT_FALSE(b.joinable());
    b = std::move(a);
    EXPECT_TRUE(b.joinable());
    // The move left this object without a state, so the assignment has no old thread to wait for.
    a = runtime::spawn_thread("c", [&] { ++ran; });
  }
  // Both destructors joined at the end of the block, so the count is final.
  EXPECT_EQ(ran.load(), 2);
}

TEST(DefaultHook, FormatsTheReport) {
  runtime::PanicInfo info{"it broke", "src/x.cpp", 12, 5};
  ::testing::internal::CaptureStderr();
  runtime::default_hook(info);
  info.message.reset();
  runtime::default_hook(info);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "thread 'main' panicked at src/x.cpp:12:5:\nit broke\n"
            "thread 'main' panicked at src/x.cpp:12:5:\n<unrecognized panic payload>\n");
}

TEST(DefaultHook, TakeHookLeavesTheDefaultInPlace) {
  auto saved = runtime::take_hook();
  // The first take emptied the slot, so this one gets default_hook itself, and the slot still
  // falls back to it for the panic below.
  auto taken = runtime::take_hook();  // the default
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(runtime::run_guarded([] { runtime::panic("via default"); }));
  taken(runtime::PanicInfo{"via taken", "f", 1, 2});
  std::string err = ::testing::internal::GetCapturedStderr();
  runtime::set_hook(saved);
  EXPECT_NE(err.find("panicked at "), std::string::npos);
  EXPECT_NE(err.find("via default\n"), std::string::npos);
  EXPECT_NE(err.find("thread 'main' panicked at f:1:2:\nvia taken\n"), std::string::npos);
}

TEST(ThreadName, UnnamedForForeignThreads) {
  std::string name;
  // std::thread bypasses spawn_thread, so no name is stored, and the new thread is not the main
  // one.
  std::thread([&] { name = runtime::current_thread_name(); }).join();
  EXPECT_EQ(name, "<unnamed>");
}

#if defined(_WIN32)
// Checks that a frame line ("   0: x.exe+0x1f ...") points into `function` of
// this program, by the function's entry in the unwind table.
void expect_frame_in(const std::string& line, std::string (*function)()) {
  DWORD64 image = 0;
  const auto* entry = RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(function), &image, nullptr);
  ASSERT_NE(entry, nullptr);
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  const std::string prefix = ": " + narrow(path.substr(path.find_last_of(L'\\') + 1)) + "+0x";
  const auto at = line.find(prefix);
  ASSERT_NE(at, std::string::npos) << line;
  // Parsing stops at the first character that is not a hex digit.
  const auto offset = std::stoull(line.substr(at + prefix.size()), nullptr, 16);
  // A frame holds a return address, which lies after a call: beyond the function's first byte, and
  // possibly right at its end when the call is the last instruction.
  EXPECT_GT(offset, entry->BeginAddress) << line;
  EXPECT_LE(offset, entry->EndAddress) << line;
}
#endif

TEST(Backtrace, StartsAtTheCallerAndNamesIt) {
  struct Case {
    std::string (*capture)();  // also the expected first frame
    const char* first_name;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {distinctive_caller_frame, "distinctive_caller_frame", {"capture_backtrace"}},
      // skip = 1 drops the frame that called capture_backtrace.
      {distinctive_outer_frame, "distinctive_outer_frame", {"capture_backtrace", "distinctive_skipped_frame"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_name);
    const std::string trace = c.capture();
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
    const std::string first = trace.substr(0, trace.find('\n'));
    // Numbering starts over at 0 after the skipped frames, right-aligned to four places.
    EXPECT_EQ(first.rfind("   0: ", 0), 0u) << trace;
#if defined(_WIN32)
    expect_frame_in(first, c.capture);
    // Named from ntdll's exports, which every system has.
    EXPECT_NE(trace.find(" RtlUserThreadStart+0x"), std::string::npos) << trace;
    // Wine 8's dbghelp reads DWARF up to version 4 and GCC 12 writes version
    // 5, so this program's own functions stay unnamed there.
    if (!under_wine()) {
      EXPECT_NE(first.find(c.first_name), std::string::npos) << trace;
    }
#else
    EXPECT_NE(first.find(c.first_name), std::string::npos) << trace;
#endif
    for (const auto& name : c.absent) EXPECT_EQ(trace.find(name), std::string::npos) << trace;
  }
}

using TerminateDeath = ::testing::Test;

// GoogleTest's expressions on Windows are its own small dialect, without
// bracket expressions.
#if defined(_WIN32)
constexpr const char* kNumber = "\\d+";
#else
constexpr const char* kNumber = "[0-9]+";
#endif

TEST(TerminateDeath, TerminateRunsTheChainThenAborts) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The threadsafe style runs the statement in a fresh process, so the handler is not installed in
  // this one. With no exception to describe, the report gives the handler's own location, hence
  // panic.cpp in the pattern.
  EXPECT_DEATH(
      {
        runtime::install_terminate_handler();
        std::terminate();
      },
      std::string("thread 'main' panicked at .*panic.cpp:") + kNumber + ":" + kNumber +
          ":\nterminate called without an active exception");
}

TEST(TerminateDeath, UnwoundPanicEndsProcessWith101) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The hooks print the report first; then the unwinding meets noexcept and std::terminate is
  // called. The handler recognises PanicUnwind, reports nothing more and exits with 101.
  EXPECT_EXIT(
      {
        runtime::install_terminate_handler();
        auto t = runtime::spawn_thread("x", [] {});
        t.join();
        // A panic with nothing to catch it.
        [] () noexcept { runtime::panic("unguarded"); }();
      },
      ::testing::ExitedWithCode(101), "panicked at .*\nunguarded\n");
}

}  // namespace

namespace {

TEST(SpawnThread, CreationFailureThrowsTheSystemError) {
  // More stack than a 64-bit address space holds, and a size that wraps when
  // the system rounds it up.
  for (const std::size_t impossible : {std::size_t{1} << 60, std::numeric_limits<std::size_t>::max()}) {
    SCOPED_TRACE(impossible);
    // Has to stay false: creation fails before a thread could run the body.
    bool ran = false;
    try {
      auto t = runtime::spawn_thread("huge", [&] { ran = true; }, impossible);
      t.join();
      ADD_FAILURE() << "a thread started";
    } catch (const std::system_error& e) {
      EXPECT_NE(e.code().value(), 0);
      EXPECT_FALSE(std::string(e.what()).empty());
      // The error is built without a prefix, so what() is exactly the system's description.
      EXPECT_EQ(std::string(e.what()), e.code().message());
    }
    EXPECT_FALSE(ran);
  }
}

}  // namespace
