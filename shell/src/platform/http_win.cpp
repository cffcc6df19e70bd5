/*
 * Sends one POST through blocking WinHTTP calls and returns the status code or an error text.
 * Session, connection and request handles are opened in that order, each from the one before, and
 * their wrappers close them in reverse. A watchdog thread limits the request as a whole: when time
 * runs out first, it closes the request handle, which makes the blocked call return. The two
 * threads share done under a mutex, and expired is read only after the watchdog has been joined.
 */
#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/http.h"
#include "platform/win32_text.h"

namespace platform {

namespace {

// Owns one WinHTTP handle, or none when null, and closes it on destruction. It can't be copied,
// since two owners would close the same handle twice.
class Internet {
 public:
  explicit Internet(HINTERNET h = nullptr) : h_(h) {}
  ~Internet() {
    if (h_) WinHttpCloseHandle(h_);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  HINTERNET get() const { return h_; }
  // Gives up the handle without closing it, for a handle that has already been closed elsewhere.
  void release() { h_ = nullptr; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

// Turns an error code into text that ends with the code. Timeouts and cancelled requests get fixed
// texts; other codes are looked up in the messages of winhttp.dll and the system, and then in the
// short list below.
std::string winhttp_error(DWORD code) {
  if (code == WSAETIMEDOUT) code = ERROR_WINHTTP_TIMEOUT;  // Wine passes the socket's code on
  if (code == ERROR_WINHTTP_TIMEOUT) return "operation timed out (os error 12002)";
  if (code == ERROR_WINHTTP_OPERATION_CANCELLED) return "operation timed out (os error 12017)";
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the function expects the address of the pointer, hence the cast, and the
  // buffer it returns has to be freed with LocalFree.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  if (text.empty()) {
    // Wine has no message table for WinHTTP.
    switch (code) {
      case ERROR_WINHTTP_NAME_NOT_RESOLVED: text = L"could not resolve the host name"; break;
      case ERROR_WINHTTP_CANNOT_CONNECT: text = L"could not connect to the server"; break;
      case ERROR_WINHTTP_CONNECTION_ERROR: text = L"the connection to the server was reset"; break;
      case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: text = L"the server's response was not valid"; break;
      case ERROR_WINHTTP_SECURE_FAILURE: text = L"the secure connection could not be established"; break;
      default: text = L"HTTP request failed";
    }
  }
  return win32::narrow(text) + " (os error " + std::to_string(code) + ")";
}

// At least 1, because WinHTTP takes 0 as no limit: 0 ms becomes 1, and 2000 ms stays 2000.
int ms(std::chrono::milliseconds d) { return static_cast<int>(std::max<std::int64_t>(1, d.count())); }

}  // namespace

Result<int> http_post(const HttpPost& request) {
  using R = Result<int>;
  const std::wstring url = win32::widen(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks for that part of the URL. The pointers returned lead
  // into url and have no terminator of their own, so url must outlive parts and the lengths must
  // be used.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return R::failure(winhttp_error(GetLastError()));
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  // The query comes apart from the path: /a?x=1 is split into /a and ?x=1 and joined again here.
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  Internet session(WinHttpOpen(L"Corvane", request.use_proxy ? WINHTTP_ACCESS_TYPE_DEFAULT_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return R::failure(winhttp_error(GetLastError()));
  // Every phase gets the whole budget; the watchdog below ends the request
  // when the budget as a whole is spent.
  WinHttpSetTimeouts(session.get(), ms(request.connect_timeout), ms(request.connect_timeout), ms(request.timeout),
                     ms(request.timeout));
  Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return R::failure(winhttp_error(GetLastError()));
  const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Internet req(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!req) return R::failure(winhttp_error(GetLastError()));
  WinHttpSetTimeouts(req.get(), ms(request.connect_timeout), ms(request.connect_timeout), ms(request.timeout),
                     ms(request.timeout));
  DWORD response_timeout = static_cast<DWORD>(ms(request.timeout));
  // The wait for the response's headers has a limit of its own, apart from the four set above.
  WinHttpSetOption(req.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_timeout, sizeof response_timeout);
  // A redirect is reported as its own status, such as 302, instead of being followed.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(req.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);

  std::wstring headers;
  for (const auto& [name, value] : request.headers) headers += win32::widen(name) + L": " + win32::widen(value) + L"\r\n";

  std::mutex mu;
  std::condition_variable cv;
  bool done = false, expired = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mu);
    // The predicate covers a request that ends before this wait begins, as well as wakeups without
    // cause. A false result means the time passed with done still unset.
    if (!cv.wait_for(lock, request.timeout, [&] { return done; })) {
      expired = true;
      WinHttpCloseHandle(req.get());  // cancels the blocking call in progress
    }
  });

  DWORD error = 0;
  DWORD status = 0;
  // The header length of -1 lets WinHTTP measure the string itself. The body's size is passed
  // twice, as the bytes sent now and as the total, so that Content-Length matches the body.
  bool ok = WinHttpSendRequest(req.get(), headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                               headers.empty() ? 0 : static_cast<DWORD>(-1L), const_cast<char*>(request.body.data()),
                               static_cast<DWORD>(request.body.size()), static_cast<DWORD>(request.body.size()), 0) &&
            WinHttpReceiveResponse(req.get(), nullptr);
  if (ok) {
    DWORD size = sizeof status;
    ok = WinHttpQueryHeaders(req.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX);
  }
  if (ok) {
    char sink[4096];
    DWORD got = 0;
    // The status is already known here, so a read error just ends the loop and leaves ok true.
    while (WinHttpReadData(req.get(), sink, sizeof sink, &got) && got > 0) {
    }
  } else {
    // Fetched before the locking and joining below, which could overwrite the thread's last error.
    error = GetLastError();
  }
  {
    // Setting done under the lock keeps the watchdog from missing it between testing the predicate
    // and going to sleep.
    std::lock_guard<std::mutex> lock(mu);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  // Without the release, the wrapper would close the handle a second time.
  if (expired) req.release();  // closed by the watchdog
  // Expiry goes before ok and error, because a call cut off by the closed handle reports a
  // cancellation and not a timeout.
  if (expired) return R::failure(winhttp_error(ERROR_WINHTTP_TIMEOUT));
  if (!ok) return R::failure(winhttp_error(error));
  return static_cast<int>(status);
}

}  // namespace platform
