// Loopback TCP: probing ports and testing whether something listens.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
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

// Whether the socket that takes connections to 127.0.0.1:port is held by the
// process `pid` or a process of its tree (its descendants, and those its
// keeper adopted). False when another process holds it or none listens; none
// when the system does not tell who holds it.
std::optional<bool> loopback_listener_held_by(std::uint16_t port, std::uint32_t pid);

}  // namespace platform
