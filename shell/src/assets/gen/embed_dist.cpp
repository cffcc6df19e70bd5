// Build tool: embeds a front-end build folder into the program.
//
//   embed_dist <dist-folder> <output.cpp> <function-name>
//
// Every file becomes one Brotli stream keyed by "/" + its relative path. HTML
// pages get nonce="__SHELL_STYLE_NONCE__" on every <style> element and the
// SHA-256 digests of their non-empty inline scripts recorded; every .js file's
// digest goes to the every-page list. The output defines
// `const assets::Table& assets::<function-name>()`.
#include <brotli/encode.h>
#include <gumbo.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStyleNonce = "__SHELL_STYLE_NONCE__";

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string script_digest(const std::string& bytes) {
  unsigned char hash[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, hash, sizeof hash, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

const GumboAttribute* find_attr(const GumboElement& el, const char* name) {
  return gumbo_get_attribute(&el.attributes, name);
}

struct Edit {
  std::size_t offset;
  std::size_t length;  // bytes replaced
  std::string text;
};

struct RewrittenPage {
  std::string html;
  std::vector<std::string> digests;
};

// Rewrites the page at byte level (the parser only tells us where things are),
// so everything else in the file stays exactly as the front-end build wrote it.
RewrittenPage rewrite_html(const std::string& src) {
  RewrittenPage page;
  std::vector<Edit> edits;
  GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, src.data(), src.size());
  std::vector<const GumboNode*> stack{out->root};
  std::vector<const GumboNode*> in_order;
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) continue;
    in_order.push_back(n);
    const GumboVector& kids = n->v.element.children;
    for (unsigned i = kids.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(kids.data[i]));
  }
  for (const GumboNode* n : in_order) {
    const GumboElement& el = n->v.element;
    if (el.tag == GUMBO_TAG_STYLE && el.original_tag.length > 0) {
      const std::size_t start = el.start_pos.offset;
      if (const GumboAttribute* a = find_attr(el, "nonce")) {
        if (a->original_value.length > 0) {
          edits.push_back({a->value_start.offset, a->original_value.length,
                           std::string("\"") + kStyleNonce + "\""});
        } else {
          edits.push_back({a->name_end.offset, 0, std::string("=\"") + kStyleNonce + "\""});
        }
      } else {
        std::size_t name_end = start + 1;
        while (name_end < src.size() && !std::isspace(static_cast<unsigned char>(src[name_end])) &&
               src[name_end] != '>' && src[name_end] != '/')
          ++name_end;
        edits.push_back({name_end, 0, std::string(" nonce=\"") + kStyleNonce + "\""});
      }
    } else if (el.tag == GUMBO_TAG_SCRIPT && !find_attr(el, "src")) {
      std::string text;
      for (unsigned i = 0; i < el.children.length; ++i) {
        const GumboNode* c = static_cast<const GumboNode*>(el.children.data[i]);
        if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_WHITESPACE || c->type == GUMBO_NODE_CDATA)
          text += c->v.text.text;
      }
      if (!text.empty()) page.digests.push_back(script_digest(text));
    }
  }
  gumbo_destroy_output(&kGumboDefaultOptions, out);

  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.offset > b.offset; });
  page.html = src;
  for (const Edit& e : edits) page.html.replace(e.offset, e.length, e.text);
  return page;
}

std::string brotli(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

std::string cpp_string(const std::string& s) {
  std::string out;
  out.reserve(s.size() * 4 + s.size() / 20 + 8);
  out += '"';
  std::size_t col = 0;
  for (unsigned char c : s) {
    if (col >= 76) {
      out += "\"\n    \"";
      col = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      col += 1;
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
      col += 4;
    }
  }
  out += '"';
  return out;
}

struct Entry {
  std::string key;
  std::string compressed;
  std::size_t size = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_dist <dist-folder> <output.cpp> <function-name>\n";
    return 2;
  }
  try {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    const fs::path root = argv[1];
    const std::string fn = argv[3];
    std::vector<Entry> entries;
    std::vector<std::string> every_page;
    std::map<std::string, std::vector<std::string>> pages;

    std::vector<fs::path> files;
    for (const auto& de : fs::recursive_directory_iterator(root))
      if (de.is_regular_file()) files.push_back(de.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
      Entry e;
      e.key = "/" + fs::relative(p, root).generic_string();
      std::string bytes = read_all(p);
      if (ends_with(e.key, ".html")) {
        RewrittenPage page = rewrite_html(bytes);
        bytes = std::move(page.html);
        if (!page.digests.empty()) pages[e.key] = std::move(page.digests);
      } else if (ends_with(e.key, ".js")) {
        every_page.push_back(script_digest(bytes));
      }
      e.size = bytes.size();
      e.compressed = brotli(bytes);
      entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "/index.html"; }))
      throw std::runtime_error(root.string() + " has no index.html");

    std::ostringstream o;
    o << "// Generated by embed_dist from " << root.generic_string() << ". Do not edit.\n"
      << "#include \"assets/table.h\"\n\nnamespace {\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      o << "const char kData" << i << "[] =\n    " << cpp_string(entries[i].compressed) << ";\n";
    o << "\nconst assets::EmbeddedFile kFiles[] = {\n";
    for (std::size_t i = 0; i < entries.size(); ++i)
      o << "    {" << cpp_string(entries[i].key) << ", {kData" << i << ", " << entries[i].compressed.size()
        << "}, " << entries[i].size << "},\n";
    o << "};\n\nconst std::string_view kEveryPage[] = {\n";
    for (const auto& d : every_page) o << "    " << cpp_string(d) << ",\n";
    if (every_page.empty()) o << "    {},\n";
    o << "};\n";
    std::size_t pi = 0;
    for (const auto& [key, digests] : pages) {
      o << "\nconst std::string_view kPage" << pi++ << "[] = {\n";
      for (const auto& d : digests) o << "    " << cpp_string(d) << ",\n";
      o << "};\n";
    }
    o << "\nconst assets::PageDigests kPages[] = {\n";
    pi = 0;
    for (const auto& [key, digests] : pages)
      o << "    {" << cpp_string(key) << ", {kPage" << pi++ << ", " << digests.size() << "}},\n";
    if (pages.empty()) o << "    {},\n";
    o << "};\n\n}  // namespace\n\nnamespace assets {\n\nconst Table& " << fn << "() {\n"
      << "  static const Table table{{kFiles, " << entries.size() << "}, {kEveryPage, " << every_page.size()
      << "}, {kPages, " << pages.size() << "}};\n  return table;\n}\n\n}  // namespace assets\n";

    // Write next to the target and rename, so an interrupted run leaves no half file.
    const fs::path out_path = argv[2];
    const fs::path tmp = out_path.string() + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << o.str();
      if (!f) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, out_path);
  } catch (const std::exception& e) {
    std::cerr << "embed_dist: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
