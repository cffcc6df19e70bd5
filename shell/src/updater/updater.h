// Signed self-update: the manifest, version comparison, minisign signature
// verification, the download and the atomic install of the new program file.
// Toolkit-free; every network call is blocking (run it off the main thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace updater {

using Json = nlohmann::ordered_json;

// A value or an error text.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
  static Outcome fail(std::string text) { return Outcome{std::nullopt, std::move(text)}; }
};

// Semantic versions ("0.1.101", "v1.2.3-beta.1+build"); nullopt when malformed.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;  // without the "-"
  static std::optional<Version> parse(std::string_view text);
  // Precedence order: build metadata is ignored, a pre-release sorts first.
  int compare(const Version& other) const;
};

// The platform key of this build in the manifest ("linux-x86_64",
// "windows-x86_64").
std::string platform_key();

struct Manifest {
  std::string version;  // as announced, without a leading "v"
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;        // of this platform's file
  std::string signature;  // Base64 of the minisign signature file
  Json raw;
};

// Reads the manifest and picks `platform`'s entry.
Outcome<Manifest> parse_manifest(std::string_view text, const std::string& platform);

// Verifies `data` against a minisign signature file (as Base64 text) and a
// public key (the Base64 text of a minisign public-key file). Both the
// prehashed (BLAKE2b-512) and the legacy form are accepted; the key ids must
// match and the trusted comment's global signature must verify. The trusted
// comment must carry "version:<version>" naming `expected_version`.
// Returns the trusted comment.
Outcome<std::string> verify(std::string_view data, std::string_view signature_b64, std::string_view pubkey_b64,
                            std::string_view expected_version);

struct Config {
  std::string endpoint;         // the manifest URL
  std::string pubkey;           // Base64 of the minisign public-key file
  std::string current_version;  // the running program's version
  std::string platform = platform_key();
  long timeout_seconds = 300;
  std::uint64_t max_download = 512ull << 20;
};

// Fetches the manifest; nullopt inside a successful outcome when the
// announced version is not newer than the running one.
Outcome<std::optional<Manifest>> check(const Config& config);

struct Progress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> chunk;
  std::function<void()> finished;
};

// Downloads the update's file and verifies it; the verified bytes on success.
Outcome<std::string> download(const Config& config, const Manifest& update, const Progress& progress = {});

// Replaces `target` with `data`: written to a new file next to it, flushed,
// given the old file's permissions, then renamed over it in one step. On any
// failure the old file is left untouched. Links are followed to the file they
// name. On Windows, where a running program's file cannot be replaced but can
// be renamed, a target in use is first moved aside to "<name>.old"; a later
// install removes that leftover once nothing runs from it.
Outcome<bool> install(const std::string& data, const std::filesystem::path& target);

// Whether `url` may be fetched: HTTPS, or plain HTTP to the loopback interface.
bool url_allowed(std::string_view url);

}  // namespace updater
