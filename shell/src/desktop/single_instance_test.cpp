#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/internal.h"
#include "platform/random.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;
using testing_support::EnvGuard;
using testing_support::TempDir;

std::string fresh_identifier() {
  unsigned char bytes[6];
  EXPECT_TRUE(platform::random_bytes(bytes, sizeof bytes));
  std::string id = "app.corvane-test-";
  for (unsigned char b : bytes) id += "0123456789abcdef"[b % 16];
  return id;
}

// Without a private runtime folder the lock lives under the user's home, so a
// folder someone else made first under /tmp stops nothing.
TEST(SingleInstance, WithoutARuntimeFolderTheLockLivesUnderHome) {
  for (const char* runtime : {static_cast<const char*>(nullptr), "/tmp"}) {
    SCOPED_TRACE(runtime ? runtime : "(unset)");
    TempDir home;
    const std::string identifier = fresh_identifier();
    // What another local user could create before us: a folder by the old
    // name that is not private to this user.
    const std::string squatted = "/tmp/" + identifier + "-" + std::to_string(::getuid());
    ASSERT_EQ(::mkdir(squatted.c_str(), 0755), 0);
    if (::getuid() == 0) {
      ASSERT_EQ(::chown(squatted.c_str(), 65534, 65534), 0);
    }
    EnvGuard env;
    env.set("HOME", home.path().string()).unset("DBUS_SESSION_BUS_ADDRESS");
    runtime ? env.set("XDG_RUNTIME_DIR", runtime) : env.unset("XDG_RUNTIME_DIR");

    std::string error;
    auto lock = desktop::InstanceLock::acquire(identifier, &error);
    ::rmdir(squatted.c_str());
    ASSERT_TRUE(lock) << error;
    const fs::path folder = home.path() / ".cache" / identifier;
    EXPECT_TRUE(fs::exists(folder / (identifier + ".instance.sock")));
    EXPECT_TRUE(testing_support::private_to_user(folder));
  }
}

TEST(SingleInstance, AFolderUnderHomeThatIsNotPrivateIsRefused) {
  TempDir home;
  const std::string identifier = fresh_identifier();
  fs::create_directories(home.path() / ".cache" / identifier);
  fs::permissions(home.path() / ".cache" / identifier, fs::perms(0755));
  EnvGuard env;
  env.set("HOME", home.path().string()).unset("XDG_RUNTIME_DIR");
  std::string error;
  EXPECT_FALSE(desktop::InstanceLock::acquire(identifier, &error));
  EXPECT_NE(error.find("is not a private folder of this user"), std::string::npos) << error;
}

// A running instance that never takes connections (stopped or hung): a later
// launch gives up at its limit with a reason instead of waiting for an answer,
// whether its connection waits in the backlog or the backlog is full.
TEST(SingleInstance, ALaunchGivesUpOnAnInstanceThatDoesNotAnswer) {
  for (const bool backlog_full : {false, true}) {
    SCOPED_TRACE(backlog_full ? "backlog full" : "connection queued");
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms(0700));
    EnvGuard env;
    env.set("XDG_RUNTIME_DIR", runtime.path().string()).unset("DBUS_SESSION_BUS_ADDRESS");
    const std::string identifier = fresh_identifier();
    std::string error;
    auto running = desktop::InstanceLock::acquire(identifier, &error);  // never listens
    ASSERT_TRUE(running) << error;

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (runtime.path() / (identifier + ".instance.sock")).string();
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    std::vector<int> queued;
    while (backlog_full) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ASSERT_GE(fd, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
        ::close(fd);
        break;
      }
      queued.push_back(fd);
    }

    auto outcome = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    auto result = outcome->get_future();
    std::thread([outcome, identifier] {
      std::string e;
      auto lock = desktop::InstanceLock::acquire(identifier, &e, std::chrono::milliseconds(200));
      outcome->set_value({lock != nullptr, e});
    }).detach();
    // Generous for a busy machine; a launch without a deadline never returns.
    ASSERT_EQ(result.wait_for(std::chrono::minutes(3)), std::future_status::ready) << "the launch still waits";
    const auto [locked, text] = result.get();
    EXPECT_FALSE(locked);
    EXPECT_EQ(text, "single instance: the running instance does not answer");
    for (int fd : queued) ::close(fd);
  }
}

// Without a runtime folder, a home where the lock's folder cannot be made
// stops the launch with the path that failed.
TEST(SingleInstance, AFolderThatCannotBeMadeIsNamed) {
  TempDir dir;
  testing_support::write_file(dir / "file", "");
  const struct {
    fs::path home;
    std::string reason;
  } cases[] = {
      {dir / "missing" / "home", "No such file or directory"},
      {dir / "file", "Not a directory"},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    env.set("HOME", c.home.string()).unset("XDG_RUNTIME_DIR");
    std::string error;
    EXPECT_FALSE(desktop::InstanceLock::acquire(fresh_identifier(), &error));
    EXPECT_EQ(error, "single instance: mkdir " + (c.home / ".cache").string() + ": " + c.reason);
  }
}

}  // namespace
