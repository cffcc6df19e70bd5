// Serving the interface's main bundle (the entry module index.html loads and
// the scripts it imports to start the interface) from the embedded table after
// the first requests, against reading the same bytes from files on disk.
// Goal: the requests served from the table take no longer than the disk reads.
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
#include <vector>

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

// The keys of the main bundle: the script index.html loads (the first script
// with an address) and the scripts of its folder that it imports, at once or
// with import().
std::vector<std::string> main_bundle() {
  std::smatch m;
  const std::string page = assets::serve("/index.html").body;
  if (!std::regex_search(page, m, std::regex(R"re(<script\b[^>]*\bsrc="([^"]+)")re"))) return {};
  std::vector<std::string> keys{m[1].str()};
  const std::string folder = keys[0].substr(0, keys[0].rfind('/') + 1);
  const std::string entry = assets::serve(keys[0]).body;
  const std::regex import(R"re((?:\bfrom\s*|\bimport\s*\(?\s*)[`'"]\./([^`'"]+\.js)[`'"])re");
  for (auto it = std::sregex_iterator(entry.begin(), entry.end(), import); it != std::sregex_iterator(); ++it) {
    const std::string key = folder + (*it)[1].str();
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

}  // namespace

int main() {
  const assets::Table& table = assets::embedded_table();
  const std::vector<std::string> keys = main_bundle();
  if (keys.empty()) {
    std::fprintf(stderr, "the embedded index.html loads no script\n");
    return 2;
  }
  std::size_t size = 0, compressed = 0;
  std::string names;
  for (const std::string& key : keys) {
    const auto f = std::find_if(table.files.begin(), table.files.end(), [&](const auto& e) { return e.key == key; });
    if (f == table.files.end()) {
      std::fprintf(stderr, "the main bundle's %s is not in the table\n", key.c_str());
      return 2;
    }
    size += f->size;
    compressed += f->data.size();
    names += (names.empty() ? "" : ", ") + key;
  }
  const auto serve_all = [&] {
    std::size_t n = 0;
    for (const std::string& key : keys) n += assets::serve(key).body.size();
    return n;
  };

  // The first requests decompress (the entry's was made to find its imports).
  const auto first_start = Clock::now();
  std::size_t sink = serve_all();
  const double first_us = std::chrono::duration<double, std::micro>(Clock::now() - first_start).count();

  std::vector<std::string> files;
  for (const std::string& key : keys) {
    const std::string body = assets::serve(key).body;
    std::string file = (std::filesystem::temp_directory_path() / "corvane-serve-bench-XXXXXX").string();
    const int fd = ::mkstemp(file.data());
    if (fd < 0 || ::write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size())) return 2;
    ::close(fd);
    files.push_back(file);
  }
  const auto read_all = [&] {
    std::size_t n = 0;
    for (const std::string& file : files) n += read_disk(file.c_str()).size();
    return n;
  };
  const int rounds = 2000;
  for (int i = 0; i < 50; ++i) sink += read_all() + serve_all();
  const double disk = bench::median_time<std::micro>(rounds, [&] { sink += read_all(); });
  const double table_us = bench::median_time<std::micro>(rounds, [&] { sink += serve_all(); });
  for (const std::string& file : files) std::filesystem::remove(file);

  std::printf("main bundle %s: %zu bytes (%zu compressed)\n", names.c_str(), size, compressed);
  std::printf("first requests (decompress): %.1f us\n", first_us);
  std::printf("later requests, median of %d: table %.1f us, disk read %.1f us\n", rounds, table_us, disk);
  bench::Goals goals;
  goals.at_most("table / disk read", table_us / disk, 1.0, "x");
  if (sink == 0) return 2;
  return goals.exit_code();
}
