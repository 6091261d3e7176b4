/*
 * Builds a MOD file in memory from a ModuleImage: a header record first, then patterns, sample
 * data and trailer appended in file order. MakeHeader fills the fields both layouts share, and
 * WriteModule adds the tag for the 31-sample one. Numbers go in as given, so the caller keeps
 * lengths, orders and pattern sizes consistent.
 */
#include "modformat/mod_writer.h"

#include <algorithm>
#include <cstring>

namespace modfile {
namespace {

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  // Longer text is cut at N, and text that fills the field has no terminating zero.
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

template <class Header>
Header MakeHeader(const ModuleImage& module) {
  Header header{};
  PutText(header.title, module.title);
  // With 20 samples in the 15-sample layout, the last five get no header.
  const size_t count = std::min(module.samples.size(), std::size(header.samples));
  for (size_t s = 0; s < count; ++s) {
    const SampleEntry& entry = module.samples[s];
    SampleHeader& record = header.samples[s];
    PutText(record.name, entry.name);
    record.length.set(entry.lengthWords);
    record.finetune = entry.finetune;
    record.volume = entry.volume;
    record.loopStart.set(entry.loopStartWords);
    record.loopLength.set(entry.loopLengthWords);
  }
  header.song.length = module.songLength;
  header.song.restart = module.restart;
  std::copy(module.order.begin(), module.order.end(), header.song.order);
  return header;
}

template <class Record>
void PutRecord(std::vector<uint8_t>& out, const Record& record) {
  const size_t at = out.size();
  out.resize(at + sizeof record);
  // The raw copy works because records are bytes only, without padding.
  std::memcpy(out.data() + at, &record, sizeof record);
}

}  // namespace

std::vector<uint8_t> WriteModule(const ModuleImage& module) {
  std::vector<uint8_t> out;
  size_t headers = 0;
  if (module.fifteenSamples) {
    const Header15 header = MakeHeader<Header15>(module);
    PutRecord(out, header);
    headers = std::size(header.samples);
  } else {
    Header31 header = MakeHeader<Header31>(module);
    PutText(header.tag, module.tag);
    PutRecord(out, header);
    headers = std::size(header.samples);
  }
  for (const auto& pattern : module.patterns) out.insert(out.end(), pattern.begin(), pattern.end());
  // Same bound as in MakeHeader, so data is written only for samples with a header.
  for (size_t s = 0; s < std::min(headers, module.samples.size()); ++s)
    out.insert(out.end(), module.samples[s].data.begin(), module.samples[s].data.end());
  out.insert(out.end(), module.trailer.begin(), module.trailer.end());
  return out;
}

}  // namespace modfile
