#pragma once
// The text store's normalisation written the obvious way, to check the streaming one against.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::testing {

// Every break (CR LF, lone CR, lone LF) made CR LF, and the text ended at a zero byte.
inline std::string Normalised(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size() && raw[i] != '\0'; ++i) {
    if (raw[i] == '\r') {
      out += "\r\n";
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else if (raw[i] == '\n') {
      out += "\r\n";
    } else {
      out += raw[i];
    }
  }
  return out;
}

}  // namespace velmora::testing
