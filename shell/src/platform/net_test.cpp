/*
 * Runs the loopback listener and the random source against the real operating system.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/net.h"
#include "platform/random.h"

using namespace std::chrono_literals;

namespace {

TEST(Net, ListenerPortsAndConnectProbe) {
  auto any = platform::LoopbackListener::bind(0);
  ASSERT_TRUE(any) << any.error();
  const std::uint16_t port = *any->local_port();
  EXPECT_NE(port, 0);
  EXPECT_TRUE(platform::loopback_accepts(port, 500ms));
  // The first listener still holds the port, so this bind must fail; after close() the probe must
  // fail too.
  auto again = platform::LoopbackListener::bind(port);
  ASSERT_FALSE(again);
#ifdef _WIN32
  EXPECT_TRUE(again.error().ends_with(" (os error 10048)")) << again.error();
#else
  EXPECT_EQ(again.error(), "Address already in use (os error 98)");
#endif
  any->close();
  EXPECT_FALSE(platform::loopback_accepts(port, 500ms));
}

TEST(Random, FillsBuffersOfAnySize) {
  std::string a(4096, '\0'), b(4096, '\0');
  ASSERT_TRUE(platform::random_bytes(a.data(), a.size()));
  ASSERT_TRUE(platform::random_bytes(b.data(), b.size()));
  // Two independent 4096-byte fills match with a chance of 1 in 2^32768, so equal buffers mean
  // nothing random was written.
  EXPECT_NE(a, b);
  EXPECT_NE(a, std::string(4096, '\0'));
  EXPECT_TRUE(platform::random_bytes(nullptr, 0));
}

}  // namespace
