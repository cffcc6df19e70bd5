// Loopback TCP: probing ports and testing whether something listens.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/process.h"

namespace platform {

// A listening TCP socket on 127.0.0.1. Move-only; closes on destruction.
class LoopbackListener {
 public:
  // Binds and listens on 127.0.0.1:port (0: a port the OS chooses).
  static Result<LoopbackListener> bind(std::uint16_t port);
  LoopbackListener(LoopbackListener&& o) noexcept : handle_(std::exchange(o.handle_, -1)) {}
  LoopbackListener& operator=(LoopbackListener&& o) noexcept {
    if (this != &o) {
      close();
      handle_ = std::exchange(o.handle_, -1);
    }
    return *this;
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener() { close(); }

  Result<std::uint16_t> local_port() const;
  void close();

 private:
  explicit LoopbackListener(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = -1;
};

// True when 127.0.0.1:port accepts a connection within `timeout`; the
// connection is closed at once.
bool loopback_accepts(std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace platform
