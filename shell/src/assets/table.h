// The embedded file table that the build generates from the front end's
// build output (see gen/embed_dist.cpp).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace assets {

struct EmbeddedFile {
  std::string_view key;   // "/index.html", "/assets/index-3f2a.js"; sorted, unique
  std::string_view data;  // one Brotli stream
  std::size_t size;       // decompressed size
};

// The digests of one page's inline scripts.
struct PageDigests {
  std::string_view key;
  std::span<const std::string_view> digests;
};

struct Table {
  std::span<const EmbeddedFile> files;
  // One "'sha256-…'" source per JavaScript file.
  std::span<const std::string_view> every_page_digests;
  std::span<const PageDigests> pages;
};

// The table compiled into the program.
const Table& embedded_table();

}  // namespace assets
