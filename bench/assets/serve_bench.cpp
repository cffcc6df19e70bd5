// Serving the main bundle (the script index.html loads) from the embedded
// table after its first request, against reading the same bytes from a file
// on disk. Goal: a request served from the table takes no longer than the
// disk read.
//
//   bench/assets/run.sh
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "../bench.h"
#include "assets/assets.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string read_disk(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat st{};
  ::fstat(fd, &st);
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return out;
}

// The script index.html loads (the first script with an address), as a key
// of the table.
std::string main_bundle() {
  const std::string page = assets::serve("/index.html").body;
  std::smatch m;
  if (!std::regex_search(page, m, std::regex(R"re(<script\b[^>]*\bsrc="([^"]+)")re"))) return {};
  return m[1].str();
}

}  // namespace

int main() {
  const assets::Table& table = assets::embedded_table();
  const std::string key = main_bundle();
  const auto entry = std::find_if(table.files.begin(), table.files.end(), [&](const auto& f) { return f.key == key; });
  if (key.empty() || entry == table.files.end()) {
    std::fprintf(stderr, "the embedded index.html loads no script of the table (%s)\n", key.c_str());
    return 2;
  }

  const auto first_start = Clock::now();
  const assets::Response first = assets::serve(key);
  const double first_us = std::chrono::duration<double, std::micro>(Clock::now() - first_start).count();

  std::string file = (std::filesystem::temp_directory_path() / "corvane-serve-bench-XXXXXX").string();
  const int fd = ::mkstemp(file.data());
  if (fd < 0 || ::write(fd, first.body.data(), first.body.size()) != static_cast<ssize_t>(first.body.size())) return 2;
  ::close(fd);
  std::size_t sink = 0;
  const int rounds = 2000;
  for (int i = 0; i < 50; ++i) sink += read_disk(file.c_str()).size() + assets::serve(key).body.size();
  const double disk = bench::median_time<std::micro>(rounds, [&] { sink += read_disk(file.c_str()).size(); });
  const double table_us = bench::median_time<std::micro>(rounds, [&] { sink += assets::serve(key).body.size(); });
  std::filesystem::remove(file);

  std::printf("main bundle %s: %zu bytes (%zu compressed)\n", key.c_str(), entry->size, entry->data.size());
  std::printf("first request (decompress): %.1f us\n", first_us);
  std::printf("later requests, median of %d: table %.1f us, disk read %.1f us\n", rounds, table_us, disk);
  bench::Goals goals;
  goals.at_most("table / disk read", table_us / disk, 1.0, "x");
  if (sink == 0) return 2;
  return goals.exit_code();
}
