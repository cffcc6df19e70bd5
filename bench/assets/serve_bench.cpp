// Serving the largest script (the main bundle) from the embedded table after
// its first request, against reading the same bytes from a file on disk.
//
//   bench/assets/run.sh
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

template <class F>
double median_us(int rounds, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main() {
  const assets::Table& table = assets::embedded_table();
  const assets::EmbeddedFile* biggest = nullptr;
  for (const auto& f : table.files)
    if (f.key.ends_with(".js") && (!biggest || f.size > biggest->size)) biggest = &f;
  if (!biggest) {
    std::fprintf(stderr, "the embedded table holds no script\n");
    return 1;
  }
  const std::string key(biggest->key);

  const auto first_start = Clock::now();
  const assets::Response first = assets::serve(key);
  const double first_us = std::chrono::duration<double, std::micro>(Clock::now() - first_start).count();

  const auto file = std::filesystem::temp_directory_path() / "corvane-serve-bench.js";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(first.body.data(), 1, first.body.size(), f);
    std::fclose(f);
  }
  std::size_t sink = 0;
  const int rounds = 2000;
  for (int i = 0; i < 50; ++i) sink += read_disk(file.c_str()).size() + assets::serve(key).body.size();
  const double disk = median_us(rounds, [&] { sink += read_disk(file.c_str()).size(); });
  const double table_us = median_us(rounds, [&] { sink += assets::serve(key).body.size(); });
  std::filesystem::remove(file);

  std::printf("file %s: %zu bytes (%zu compressed)\n", key.c_str(), biggest->size, biggest->data.size());
  std::printf("first request (decompress): %.1f us\n", first_us);
  std::printf("later requests, median of %d: table %.1f us, disk read %.1f us, ratio %.2f\n", rounds, table_us, disk,
              table_us / disk);
  return sink == 0;
}
