// Shell-style wildcard matching of whole strings, byte by byte: `*` any run
// (slashes and leading dots included), `?` one byte, `[...]` one byte of a
// set (ranges, `!` or `^` to negate, [:class:] names), `\` quotes the next
// byte. An unclosed `[` stands for itself; a `\` that ends the pattern or an
// unknown class name matches nothing. The same on every platform.
#pragma once

#include <string_view>

namespace capability {

enum class Case { Sensitive, Fold };  // Fold: ASCII letters in any case

bool glob_match(std::string_view pattern, std::string_view text, Case letters = Case::Sensitive);

}  // namespace capability
