#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/net.h"
#include "platform/win32_text.h"

namespace platform {
namespace {

void start_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

SOCKET new_socket() {
  start_winsock();
  // Without NO_HANDLE_INHERIT a child started with handle inheritance would hold the socket too,
  // and the port would stay taken after close().
  return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

std::string socket_error_text() { return win32::error_text(static_cast<unsigned long>(WSAGetLastError())); }

}  // namespace

Result<LoopbackListener> LoopbackListener::bind(std::uint16_t port) {
  using R = Result<LoopbackListener>;
  const SOCKET s = new_socket();
  if (s == INVALID_SOCKET) return R::failure(socket_error_text());
  LoopbackListener listener(static_cast<std::intptr_t>(s));
  // No SO_REUSEADDR: on Windows it would let us take a port that another
  // program listens on. Ports in TIME_WAIT can be bound without it.
  const BOOL exclusive = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
  const sockaddr_in a = loopback(port);
  // The error text is built before the local listener is destroyed, so its destructor cannot
  // change the error code first.
  if (::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return R::failure(socket_error_text());
  if (::listen(s, 128) != 0) return R::failure(socket_error_text());
  return listener;
}


Result<std::uint16_t> LoopbackListener::local_port() const {
  // After bind(0) this is how the port the system picked is learned.
  sockaddr_in a{};
  int len = sizeof a;
  if (::getsockname(static_cast<SOCKET>(handle_), reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return Result<std::uint16_t>::failure(socket_error_text());
  return static_cast<std::uint16_t>(ntohs(a.sin_port));
}

void LoopbackListener::close() {
  // The exchange leaves -1 behind, so a second close does nothing.
  if (handle_ != -1) closesocket(static_cast<SOCKET>(std::exchange(handle_, -1)));
}

bool loopback_accepts(std::uint16_t port, std::chrono::milliseconds timeout) {
  const SOCKET s = new_socket();
  if (s == INVALID_SOCKET) return false;
  u_long nonblocking = 1;
  ioctlsocket(s, FIONBIO, &nonblocking);
  const sockaddr_in a = loopback(port);
  bool ok = false;
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
    ok = true;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    // Windows reports a refused connect in the except set, not the write set; without it a refusal
    // would wait out the whole timeout.
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    // 1500 ms becomes 1 s and 500000 us.
    timeval tv{static_cast<long>(timeout.count() / 1000), static_cast<long>((timeout.count() % 1000) * 1000)};
    const int r = ::select(0, nullptr, &writable, &failed, &tv);
    int err = 0;
    int len = sizeof err;
    // select gives 0 on timeout and leaves only ready sockets in the sets.
    ok = r > 0 && FD_ISSET(s, &writable) &&
         getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) == 0 && err == 0;
  }
  closesocket(s);
  return ok;
}

// Windows does not tell here; the caller takes the listener as it finds it.
std::optional<bool> loopback_listener_held_by(std::uint16_t, std::uint32_t) { return std::nullopt; }

}  // namespace platform
