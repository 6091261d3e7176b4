// What the one-file web pages are made of: a template of ours whose @@NAME@@ places are filled
// with scripts and with files packed as deflated base64, so the page needs nothing else.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host_tools {

// Bytes as base64 (RFC 4648, with padding).
std::string Base64(const std::vector<uint8_t>& bytes);
// Bytes in zlib's deflate format, as the browser's DecompressionStream("deflate") reads them.
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes);
// Bytes deflated and then as base64, as the pages' scripts unpack them; "" for no bytes.
std::string Packed(const std::vector<uint8_t>& bytes);
// A script's text as it may stand inside <script>: no "</" that could end the element early.
std::string InScript(const std::string& text);

// Replaces every @@NAME@@ of page in one pass, so nothing that is put in is read again; "" with
// the reason when the page names a place values lacks.
std::string FillTemplate(const std::string& page, const std::map<std::string, std::string>& values,
                         std::string& why);

}  // namespace host_tools
