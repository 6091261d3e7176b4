// Filling the web pages' templates.
#include "host_tools/page_template/page_template.h"

#include <zlib.h>

namespace host_tools {

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Three bytes make 24 bits, cut into four digits of six; missing bytes count as zero and their
    // digits become '='. The single byte 0x4D gives 0x4D0000, digits 19 and 16, so "TQ==".
    const uint32_t group =
        (bytes[i] << 16) | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes) {
  // compressBound is the worst case, so the buffer cannot be too small; compress2 then puts the
  // true length in size, and the resize below trims to it.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

std::string Packed(const std::vector<uint8_t>& bytes) {
  // Tested first because zlib turns even no bytes into a short stream, which would not encode to
  // "".
  return bytes.empty() ? std::string() : Base64(Deflated(bytes));
}

std::string InScript(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // The backslash lands between '<' and '/'. In a script's string or regular expression, "\/"
    // still means "/".
    if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '/') out += "\\";
  }
  return out;
}

// In "a@@X@@b" open is 1, close 4 and the name "X"; at then moves to 6 and "b" is copied after the
// loop. An "@@" without a partner stays as text. why is written only on failure, which tells it
// from an empty page's "".
std::string FillTemplate(const std::string& page, const std::map<std::string, std::string>& values,
                         std::string& why) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = page.find("@@", at);
    if (open == std::string::npos) break;
    const size_t close = page.find("@@", open + 2);
    if (close == std::string::npos) break;
    const auto value = values.find(page.substr(open + 2, close - open - 2));
    if (value == values.end()) {
      why = "the page's template has an unknown place " + page.substr(open, close + 2 - open);
      return "";
    }
    out.append(page, at, open - at);
    out += value->second;
    at = close + 2;
  }
  out.append(page, at, std::string::npos);
  return out;
}

}  // namespace host_tools
