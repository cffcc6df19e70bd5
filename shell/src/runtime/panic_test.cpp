#include "runtime/panic.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

// Outside the anonymous namespace so that it is exported and named.
[[gnu::noinline]] std::string distinctive_caller_frame() { return runtime::capture_backtrace(); }

namespace {

struct Seen {
  std::string thread;
  runtime::PanicInfo info;
};

// Replaces the chain with a recorder for one test and restores it after.
struct HookFixture : ::testing::Test {
  runtime::PanicHook saved;
  std::mutex mu;
  std::vector<Seen> seen;

  void SetUp() override {
    saved = runtime::take_hook();
    runtime::set_hook([this](const runtime::PanicInfo& info) {
      std::lock_guard lock(mu);
      seen.push_back({runtime::current_thread_name(), info});
    });
  }
  void TearDown() override { runtime::set_hook(saved); }
  std::vector<Seen> snapshot() {
    std::lock_guard lock(mu);
    return seen;
  }
};

TEST_F(HookFixture, PanicRunsChainOnceThenUnwinds) {
  int line = 0;
  bool unwound = false;
  try {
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
    EXPECT_NE(s.info.file.find("panic.cpp"), std::string::npos);
    EXPECT_GT(s.info.line, 0u);
  }
}

TEST_F(HookFixture, ThrowingHookDoesNotEscape) {
  runtime::set_hook([](const runtime::PanicInfo&) { throw std::runtime_error("hook broke"); });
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
  auto got = snapshot();
  ASSERT_EQ(got.size(), 2u);
  std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return a.thread < b.thread; });
  EXPECT_EQ(got[0].thread, "a rather long worker name");
  EXPECT_EQ(got[0].info.message, "in worker");
  EXPECT_EQ(got[1].thread, "thrower");
  EXPECT_EQ(got[1].info.message, "escaped");
}

TEST_F(HookFixture, ThreadGetsItsStackSizeAndOsName) {
  std::size_t stack = 0;
  char os_name[32] = {};
  auto t = runtime::spawn_thread(
      "generated app context creation",
      [&] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        pthread_getname_np(pthread_self(), os_name, sizeof os_name);
      },
      8 * 1024 * 1024);
  ASSERT_TRUE(t.join());
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_STREQ(os_name, "generated app c");

  auto d = runtime::spawn_thread("default", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(d.join());
  EXPECT_GE(stack, runtime::kDefaultStackSize);
  EXPECT_LT(stack, 8u * 1024 * 1024);
}

TEST_F(HookFixture, DetachedPanicRunsChainAndEndsOnlyThatThread) {
  std::promise<void> after;
  std::atomic<bool> reached_after_panic{false};
  runtime::spawn_detached("detached", [&] {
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
    a = runtime::spawn_thread("c", [&] { ++ran; });
  }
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
  pthread_t t;
  pthread_create(
      &t, nullptr,
      [](void* out) -> void* {
        *static_cast<std::string*>(out) = runtime::current_thread_name();
        return nullptr;
      },
      &name);
  pthread_join(t, nullptr);
  EXPECT_EQ(name, "<unnamed>");
}

TEST(Backtrace, IsMultiLineAndNamesTheCaller) {
  std::string trace = distinctive_caller_frame();
  EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 2);
  EXPECT_NE(trace.find("distinctive_caller_frame"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("capture_backtrace"), std::string::npos) << trace;
}

using TerminateDeath = ::testing::Test;

TEST(TerminateDeath, TerminateRunsTheChainThenAborts) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_DEATH(
      {
        runtime::install_terminate_handler();
        std::terminate();
      },
      "thread 'main' panicked at .*panic.cpp:[0-9]+:[0-9]+:\nterminate called without an "
      "active exception");
}

TEST(TerminateDeath, UnwoundPanicEndsProcessWith101) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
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
  const std::size_t impossible = std::size_t{1} << 46;  // 64 TiB of stack
  bool ran = false;
  try {
    auto t = runtime::spawn_thread("huge", [&] { ran = true; }, impossible);
    t.join();
    GTEST_SKIP() << "the system granted a 64 TiB stack";
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::string(e.what()), e.code().message());
  }
  EXPECT_FALSE(ran);
}

}  // namespace
