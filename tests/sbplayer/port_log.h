// Reading back a machine's port log (--io-log): the byte writes, in the order they happened.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sbtest {

struct PortWrite {
  uint16_t port;
  uint8_t value;
};

// The W8 lines of the log at path; other lines are passed over.
inline std::vector<PortWrite> PortWrites(const std::string& path) {
  std::vector<PortWrite> writes;
  std::ifstream log(path);
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream in(line);
    unsigned long long tick;
    std::string kind;
    unsigned port, value;
    if (in >> tick >> kind >> std::hex >> port >> value && kind == "W8")
      writes.push_back({static_cast<uint16_t>(port), static_cast<uint8_t>(value)});
  }
  return writes;
}

}  // namespace sbtest
