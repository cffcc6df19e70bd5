// libFuzzer target: the command bridge's request parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto request = bridge::parse_request(text);
  // Whatever it accepts is within the bounds and has an object of arguments.
  if (request) {
    if (text.size() > bridge::kMaxRequestBytes) std::abort();
    if (bridge::nesting_depth(text, bridge::kMaxRequestDepth) > bridge::kMaxRequestDepth) std::abort();
    if (!request->args.is_object()) std::abort();
    (void)request->args.dump();
  }
  return 0;
}
