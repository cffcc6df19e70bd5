// Test helpers for self-update: a minisign-format signer with its own key
// pair and a small HTTP server on 127.0.0.1.
#pragma once

#include <sodium.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "support/http_recorder.h"

namespace update_testing {

namespace sock = testing_support::recorder_socket;

// Signs update data and serves it over local HTTP, so that a test can act as both publisher and
// download host. A Signer makes a random key pair and id, gives out the public key as minisign
// text and signs data with the secret key. LoopServer answers requests on its own thread from a
// table of routes that the test fills, with a mutex around each access to it. The two are
// independent: a signature reaches a client when the test puts it into a route.
inline std::string b64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating NUL: 3 bytes give a length of 5, of which 4 are
  // text.
  out.resize(out.size() - 1);
  return out;
}

// A minisign-format key pair made for the test.
struct Signer {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  std::string id;

  Signer() {
    // A repeated sodium_init returns 1, not an error, so several Signers can exist. It has to
    // precede the key and random calls.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk, sk);
    id.resize(8);
    randombytes_buf(id.data(), id.size());
  }

  std::string pubkey() const {
    return b64("untrusted comment: minisign public key\n" +
               b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), sizeof pk)) + "\n");
  }

  std::string raw_sign(std::string_view msg) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(msg.data()), msg.size(), sk);
    return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
  }

  // With prehash the signature covers the 64-byte hash and is marked "ED"; without it, the data
  // itself, marked "Ed". A non-empty shown_trusted is printed in place of the signed comment, so
  // the global signature no longer fits the text.
  std::string sign(std::string_view data, const std::string& trusted, bool prehash = true,
                   const std::string& shown_trusted = "") const {
    std::string sig;
    if (prehash) {
      unsigned char h[crypto_generichash_BYTES_MAX];
      crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
      sig = raw_sign(std::string_view(reinterpret_cast<const char*>(h), sizeof h));
    } else {
      sig = raw_sign(data);
    }
    // Covers the bare 64-byte signature and the comment text, without the algorithm, id or
    // "trusted comment: " label.
    const std::string global = raw_sign(sig + trusted);
    return b64("untrusted comment: signature from minisign secret key\n" + b64((prehash ? "ED" : "Ed") + id + sig) +
               "\ntrusted comment: " + (shown_trusted.empty() ? trusted : shown_trusted) + "\n" + b64(global) + "\n");
  }
};

// A one-request-at-a-time HTTP server on 127.0.0.1.
class LoopServer {
 public:
  struct Route {
    std::string body;
    int status = 200;
    std::size_t announced_extra = 0;  // declare more bytes than sent, then close
  };

  LoopServer() {
    fd_ = sock::open_tcp();
    // The port stays 0, so bind picks a free one and getsockname writes it back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
#ifdef _WIN32
    int len = sizeof addr;
#else
    socklen_t len = sizeof addr;
#endif
    if (fd_ == sock::kInvalid || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 8) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { loop(); });
  }
  ~LoopServer() {
    stop_ = true;
    // loop() polls fd_, so the thread has to end before the socket is closed.
    thread_.join();
    sock::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void set(const std::string& path, Route r) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(r);
  }

 private:
  void loop() {
    while (!stop_) {
      if (sock::poll_in(fd_, 20) <= 0) continue;  // checks the stop flag every 20 ms
      const sock::Handle c = sock::accept_one(fd_);
      if (c == sock::kInvalid) continue;
      std::string req;
      char buf[4096];
      while (req.find("\r\n\r\n") == std::string::npos) {
        const auto n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<std::size_t>(n));
      }
      // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving 2 characters from 4: "/a". An
      // empty request gives an empty path.
      const std::size_t sp = req.find(' ');
      const std::string path = req.substr(sp + 1, req.find(' ', sp + 1) - sp - 1);
      Route r{"not found", 404, 0};
      {
        std::lock_guard lock(mu_);
        // Looks before indexing, since operator[] would add an empty route with status 200. The
        // copy lets the send run without the lock.
        if (routes_.count(path)) r = routes_[path];
      }
      const std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Length: " +
                               std::to_string(r.body.size() + r.announced_extra) + "\r\nConnection: close\r\n\r\n";
      const std::string all = head + r.body;
      ::send(c, all.data(), static_cast<int>(all.size()), sock::kSendFlags);
      sock::close(c);
    }
  }

  sock::Handle fd_ = sock::kInvalid;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::map<std::string, Route> routes_;
  std::thread thread_;
};

}  // namespace update_testing
