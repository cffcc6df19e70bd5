// A stand-in backend service for the tests, steered by key=value options
// given as arguments or, comma-separated, in FAKE_BACKEND_OPTS:
//   record=PATH          write argv, cwd and the launch environment to PATH
//   pid_file=PATH        write our pid to PATH
//   listen_after_ms=N    start listening on --port after N ms (default 0)
//   listen_when=PATH     start listening once PATH exists
//   no_listen            never listen
//   exit_after_ms=N      exit with exit_code (default 0) after N ms
//   exit_when=PATH       exit with exit_code (or crash_signal) once PATH exists
//   exit_code=C
//   crash_signal=S       with exit_after_ms: die by signal S instead (Windows:
//                        end as by an access violation, code 0xC0000005)
//   api_key=K            write {"api_key":"K"} to key_file (default ./.api_key)
//   key_file=PATH
//   shutdown_status=S    answer POST /api/system/shutdown with S (default
//                        200; a wrong X-API-Key gets 401); below 400 we exit
//   shutdown_silent      accept the request and never answer
//   ignore_term          ignore SIGTERM (Windows: the console break), before
//                        the pid file is written
//   grandchild=PATH      start a grandchild in a session (Windows: process
//                        group) of its own that sleeps forever; its pid goes
//                        to PATH
//   sleep_forever        after pid_file, do nothing more
//   flood=N              write N lines of 80 bytes to standard output
//   progress=N           write N progress-bar updates, each "\r" and its
//                        text, then "\n", to standard output
//   unended=N            write N bytes "u" without a line end to standard
//                        output
//   log_sample           write the log format sample, then exit 0
//   listen_stamp=PATH    write the monotonic time (ns) once listening
//   exit_stamp=PATH      write the monotonic time (ns) when the shutdown
//                        request makes us exit
// Paths and other values are UTF-8.
#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> g_opts;
int g_port = 0;

bool has(const std::string& k) { return g_opts.count(k) > 0; }
std::string opt(const std::string& k, const std::string& def = "") {
  auto it = g_opts.find(k);
  return it == g_opts.end() ? def : it->second;
}
long long num(const std::string& k, long long def) {
  return has(k) ? std::strtoll(opt(k).c_str(), nullptr, 10) : def;
}

void add_opt(const std::string& item) {
  if (item.empty()) return;
  const auto eq = item.find('=');
  if (eq == std::string::npos) g_opts[item] = "1";
  else g_opts[item.substr(0, eq)] = item.substr(eq + 1);
}

void publish(const std::string& path, const std::string& text);

// ---- What differs between the systems. ----

#ifdef _WIN32

using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;

std::wstring widen(const std::string& s) {
  const int size = static_cast<int>(s.size());
  const int n = size ? MultiByteToWideChar(CP_UTF8, 0, s.data(), size, nullptr, 0) : 0;
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  if (n) MultiByteToWideChar(CP_UTF8, 0, s.data(), size, w.data(), n);
  return w;
}

std::string narrow(const std::wstring& w) {
  const int size = static_cast<int>(w.size());
  const int n = size ? WideCharToMultiByte(CP_UTF8, 0, w.data(), size, nullptr, 0, nullptr, nullptr) : 0;
  std::string s(static_cast<std::size_t>(n), '\0');
  if (n) WideCharToMultiByte(CP_UTF8, 0, w.data(), size, s.data(), n, nullptr, nullptr);
  return s;
}

fs::path file_path(const std::string& utf8) { return fs::path(widen(utf8)); }

std::vector<std::string> program_args(int, char**) {
  std::vector<std::string> out;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 0; i < argc; ++i) out.push_back(narrow(argv[i]));
  LocalFree(argv);
  return out;
}

std::optional<std::string> env_value(const char* name) {
  const std::wstring wname = widen(name);
  const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>("");
  std::wstring v(n, L'\0');
  v.resize(GetEnvironmentVariableW(wname.c_str(), v.data(), n));
  return narrow(v);
}

std::optional<std::string> current_dir() {
  std::wstring buf(32768, L'\0');
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
  if (n == 0 || n >= buf.size()) return std::nullopt;
  buf.resize(n);
  return narrow(buf);
}

unsigned long own_pid() { return GetCurrentProcessId(); }

void write_std(int fd, const std::string& s) {
  const HANDLE h = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  std::size_t off = 0;
  while (off < s.size()) {
    DWORD n = 0;
    if (!WriteFile(h, s.data() + off, static_cast<DWORD>(s.size() - off), &n, nullptr) || n == 0) return;
    off += n;
  }
}

[[noreturn]] void sleep_forever() {
  for (;;) Sleep(INFINITE);
}

BOOL WINAPI swallow_break(DWORD type) { return type == CTRL_BREAK_EVENT; }
void ignore_break() { SetConsoleCtrlHandler(swallow_break, TRUE); }

[[noreturn]] void crash(long long) {
  TerminateProcess(GetCurrentProcess(), 0xC0000005u);  // STATUS_ACCESS_VIOLATION
  std::_Exit(1);
}

void start_grandchild(const std::string& pid_path) {
  // Its options come from its arguments alone.
  SetEnvironmentVariableW(L"FAKE_BACKEND_OPTS", nullptr);
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  std::wstring line = L"\"" + self + L"\" sleep_forever";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // A process group of its own: a console break to ours passes it by.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &si, &pi))
    return;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Written here, not by the grandchild: it exists once we listen.
  publish(pid_path, std::to_string(pi.dwProcessId));
}

bool start_sockets() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
void allow_address_reuse(Socket) {}  // on Windows it would let us take a bound port
void set_receive_timeout(Socket s, int seconds) {
  const DWORD ms = static_cast<DWORD>(seconds) * 1000;
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}
void close_socket(Socket s) {
  ::shutdown(s, SD_SEND);  // the answer goes out before we may exit
  ::closesocket(s);
}
void report_listen_failure() { std::fprintf(stderr, "fake backend: listen: error %d\n", WSAGetLastError()); }

#else

using Socket = int;
constexpr Socket kNoSocket = -1;

fs::path file_path(const std::string& s) { return fs::path(s); }

std::vector<std::string> program_args(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::optional<std::string> env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

std::optional<std::string> current_dir() {
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return std::nullopt;
  return std::string(cwd);
}

long own_pid() { return ::getpid(); }

void write_std(int fd, const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void sleep_forever() {
  for (;;) ::pause();
}

void ignore_break() { ::signal(SIGTERM, SIG_IGN); }

[[noreturn]] void crash(long long signal_number) {
  const int sig = static_cast<int>(signal_number);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  std::_Exit(1);
}

void start_grandchild(const std::string& pid_path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // escape our process group and session
    publish(pid_path, std::to_string(::getpid()));
    sleep_forever();
  }
}

bool start_sockets() { return true; }
void allow_address_reuse(Socket s) {
  const int on = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}
void set_receive_timeout(Socket s, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}
void close_socket(Socket s) { ::close(s); }
void report_listen_failure() { std::perror("fake backend: listen"); }

#endif

// ---- The same everywhere. ----

void send_all(Socket s, const std::string& text) {
  std::size_t off = 0;
  while (off < text.size()) {
    const auto n = ::send(s, text.data() + off, static_cast<int>(text.size() - off), 0);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(file_path(path), std::ios::binary | std::ios::trunc);
  f << text;
}

// Writes the file under a temporary name first, so that it appears whole.
void publish(const std::string& path, const std::string& text) {
  write_text(path + ".tmp", text);
  std::error_code ec;
  fs::rename(file_path(path + ".tmp"), file_path(path), ec);
}

void stamp(const std::string& key) {
  if (!has(key)) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  publish(opt(key), std::to_string(ns));
}

void log_sample() {
  write_std(2, "ready\r\n");
  write_std(1, "\n");
  write_std(1, std::string(20000, 'x') + "\n");
  write_std(1, "bad \xff\xfe end\n");
  write_std(1, "after invalid\n");
  write_std(1, "tail");
}

void flood(long long lines) {
  std::string chunk;
  const std::string line = std::string(79, 'f') + "\n";
  for (int i = 0; i < 100; ++i) chunk += line;
  long long left = lines;
  while (left >= 100) {
    write_std(1, chunk);
    left -= 100;
  }
  for (; left > 0; --left) write_std(1, line);
}

void wait_for_file(const std::string& path) {
  std::error_code ec;
  while (!fs::exists(file_path(path), ec)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

[[noreturn]] void exit_as_told() {
  if (has("crash_signal")) crash(num("crash_signal", 11));
  std::_Exit(static_cast<int>(num("exit_code", 0)));
}

void progress(long long updates) {
  std::string out;
  for (long long i = 1; i <= updates; ++i) out += "\rprogress " + std::to_string(i) + "/" + std::to_string(updates);
  write_std(1, out + "\n");
}

void handle(Socket conn) {
  set_receive_timeout(conn, 2);
  std::string req;
  char buf[4096];
  while (req.find("\r\n\r\n") == std::string::npos) {
    const auto n = ::recv(conn, buf, sizeof buf, 0);
    if (n <= 0) break;
    req.append(buf, static_cast<std::size_t>(n));
  }
  if (req.rfind("POST /api/system/shutdown", 0) != 0) {
    if (!req.empty()) send_all(conn, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    close_socket(conn);
    return;
  }
  if (has("shutdown_silent")) {
    std::this_thread::sleep_for(std::chrono::hours(1));
    return;
  }
  int status = static_cast<int>(num("shutdown_status", 200));
  if (has("api_key")) {
    std::string key;
    const auto lower = [](std::string s) {
      for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    const std::string l = lower(req);
    const auto at = l.find("\r\nx-api-key:");
    if (at != std::string::npos) {
      auto start = at + 12;
      while (start < req.size() && req[start] == ' ') ++start;
      key = req.substr(start, req.find("\r\n", start) - start);
    }
    if (key != opt("api_key")) status = 401;
  }
  if (status < 400) ignore_break();  // exiting already: the break must not race the stamp
  send_all(conn, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  close_socket(conn);
  if (status < 400) {
    stamp("exit_stamp");
    std::_Exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = program_args(argc, argv);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--port" && i + 1 < args.size()) g_port = std::atoi(args[++i].c_str());
    else if (a == "--host" && i + 1 < args.size()) ++i;
    else if (a.rfind("-", 0) != 0) add_opt(a);
  }
  if (const auto env = env_value("FAKE_BACKEND_OPTS")) {
    const std::string& s = *env;
    std::size_t start = 0;
    for (;;) {
      const auto comma = s.find(',', start);
      add_opt(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  if (has("record")) {
    std::string text;
    for (const auto& a : args) text += "arg=" + a + "\n";
    if (const auto cwd = current_dir()) text += "cwd=" + *cwd + "\n";
    for (const char* name : {"CORVANE_BETA_TELEMETRY", "CORVANE_APP_VERSION", "PYTHONUTF8"}) {
      text += std::string("env ") + name + "=" + env_value(name).value_or("<unset>") + "\n";
    }
    publish(opt("record"), text);
  }
  // The pid file also says that the break is ignored by now.
  if (has("ignore_term")) ignore_break();
  if (has("pid_file")) publish(opt("pid_file"), std::to_string(own_pid()));
  if (has("sleep_forever")) sleep_forever();
  if (has("api_key")) publish(opt("key_file", ".api_key"), "{\"api_key\":\"" + opt("api_key") + "\"}");
  if (has("grandchild")) start_grandchild(opt("grandchild"));
  if (has("log_sample")) {
    log_sample();
    return 0;
  }
  if (has("flood")) flood(num("flood", 0));
  if (has("progress")) progress(num("progress", 0));
  if (has("unended")) write_std(1, std::string(static_cast<std::size_t>(num("unended", 0)), 'u'));
  if (has("exit_after_ms")) {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(num("exit_after_ms", 0)));
      exit_as_told();
    }).detach();
  }
  if (has("exit_when")) {
    std::thread([] {
      wait_for_file(opt("exit_when"));
      exit_as_told();
    }).detach();
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(num("listen_after_ms", 0)));
  if (has("listen_when")) wait_for_file(opt("listen_when"));
  if (has("no_listen") || g_port == 0) sleep_forever();
  if (!start_sockets()) return 2;
  const Socket fd = ::socket(AF_INET, SOCK_STREAM, 0);
  allow_address_reuse(fd);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(g_port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd == kNoSocket || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    report_listen_failure();
    return 2;
  }
  stamp("listen_stamp");
  for (;;) {
    const Socket conn = ::accept(fd, nullptr, nullptr);
    if (conn != kNoSocket) handle(conn);
  }
}
