// A stand-in backend service for the tests, steered by key=value options
// given as arguments or, comma-separated, in FAKE_BACKEND_OPTS:
//   record=PATH          write argv, cwd and the launch environment to PATH
//   pid_file=PATH        write our pid to PATH
//   listen_after_ms=N    start listening on --port after N ms (default 0)
//   no_listen            never listen
//   exit_after_ms=N      exit with exit_code (default 0) after N ms
//   exit_code=C
//   crash_signal=S       with exit_after_ms: die by signal S instead
//   api_key=K            write {"api_key":"K"} to key_file (default ./.api_key)
//   key_file=PATH
//   shutdown_status=S    answer POST /api/system/shutdown with S (default
//                        200; a wrong X-API-Key gets 401); below 400 we exit
//   shutdown_silent      accept the request and never answer
//   ignore_term          ignore SIGTERM
//   grandchild=PATH      start a grandchild in a session of its own that
//                        sleeps forever; its pid goes to PATH
//   flood=N              write N lines of 80 bytes to standard output
//   log_sample           write the log format sample, then exit 0
//   listen_stamp=PATH    write the monotonic time (ns) once listening
//   exit_stamp=PATH      write the monotonic time (ns) when the shutdown
//                        request makes us exit
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace {

std::map<std::string, std::string> g_opts;
int g_port = 0;

bool has(const std::string& k) { return g_opts.count(k) > 0; }
std::string opt(const std::string& k, const std::string& def = "") {
  auto it = g_opts.find(k);
  return it == g_opts.end() ? def : it->second;
}
long num(const std::string& k, long def) { return has(k) ? std::strtol(opt(k).c_str(), nullptr, 10) : def; }

void add_opt(const std::string& item) {
  if (item.empty()) return;
  const auto eq = item.find('=');
  if (eq == std::string::npos) g_opts[item] = "1";
  else g_opts[item.substr(0, eq)] = item.substr(eq + 1);
}

void write_all(int fd, const std::string& s) {
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

void stamp(const std::string& key) {
  if (!has(key)) return;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
  write_text(opt(key) + ".tmp", std::to_string(ns));
  std::rename((opt(key) + ".tmp").c_str(), opt(key).c_str());
}

void log_sample() {
  write_all(2, "ready\r\n");
  write_all(1, "\n");
  write_all(1, std::string(20000, 'x') + "\n");
  write_all(1, "bad \xff\xfe end\n");
  write_all(1, "after invalid\n");
  write_all(1, "tail");
}

void flood(long lines) {
  std::string chunk;
  const std::string line = std::string(79, 'f') + "\n";
  for (int i = 0; i < 100; ++i) chunk += line;
  long left = lines;
  while (left >= 100) {
    write_all(1, chunk);
    left -= 100;
  }
  for (; left > 0; --left) write_all(1, line);
}

void start_grandchild(const std::string& pid_path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // escape our process group and session
    write_text(pid_path + ".tmp", std::to_string(::getpid()));
    std::rename((pid_path + ".tmp").c_str(), pid_path.c_str());
    for (;;) ::pause();
  }
}

void handle(int conn) {
  timeval tv{2, 0};
  ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string req;
  char buf[4096];
  while (req.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::read(conn, buf, sizeof buf);
    if (n <= 0) break;
    req.append(buf, static_cast<std::size_t>(n));
  }
  if (req.rfind("POST /api/system/shutdown", 0) != 0) {
    if (!req.empty()) write_all(conn, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    ::close(conn);
    return;
  }
  if (has("shutdown_silent")) {
    ::sleep(3600);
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
  if (status < 400) ::signal(SIGTERM, SIG_IGN);  // exiting already: the break must not race the stamp
  write_all(conn, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  ::close(conn);
  if (status < 400) {
    stamp("exit_stamp");
    std::_Exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) g_port = std::atoi(argv[++i]);
    else if (a == "--host" && i + 1 < argc) ++i;
    else if (a.rfind("-", 0) != 0) add_opt(a);
  }
  if (const char* env = std::getenv("FAKE_BACKEND_OPTS")) {
    std::string s = env;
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
    for (int i = 0; i < argc; ++i) text += std::string("arg=") + argv[i] + "\n";
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) text += std::string("cwd=") + cwd + "\n";
    for (const char* name : {"CORVANE_BETA_TELEMETRY", "CORVANE_APP_VERSION", "PYTHONUTF8"}) {
      const char* v = std::getenv(name);
      text += std::string("env ") + name + "=" + (v ? v : "<unset>") + "\n";
    }
    write_text(opt("record") + ".tmp", text);
    std::rename((opt("record") + ".tmp").c_str(), opt("record").c_str());
  }
  if (has("pid_file")) write_text(opt("pid_file"), std::to_string(::getpid()));
  if (has("ignore_term")) ::signal(SIGTERM, SIG_IGN);
  if (has("api_key")) write_text(opt("key_file", ".api_key"), "{\"api_key\":\"" + opt("api_key") + "\"}");
  if (has("grandchild")) start_grandchild(opt("grandchild"));
  if (has("log_sample")) {
    log_sample();
    return 0;
  }
  if (has("flood")) flood(num("flood", 0));
  if (has("exit_after_ms")) {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(num("exit_after_ms", 0)));
      if (has("crash_signal")) {
        const int sig = static_cast<int>(num("crash_signal", SIGSEGV));
        ::signal(sig, SIG_DFL);
        ::raise(sig);
      }
      std::_Exit(static_cast<int>(num("exit_code", 0)));
    }).detach();
  }

  std::this_thread::sleep_for(std::chrono::milliseconds(num("listen_after_ms", 0)));
  if (has("no_listen") || g_port == 0) {
    for (;;) ::pause();
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(g_port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    std::perror("fake backend: listen");
    return 2;
  }
  stamp("listen_stamp");
  for (;;) {
    const int conn = ::accept(fd, nullptr, nullptr);
    if (conn >= 0) handle(conn);
  }
}
