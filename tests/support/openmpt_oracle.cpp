#include "tests/support/openmpt_oracle.h"

#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

namespace testkit {

OpenMptPlay PlayThroughOpenMpt(const std::vector<uint8_t>& bytes) {
  std::ostringstream log;
  openmpt::module mod(bytes, log);
  OpenMptPlay play;
  play.channels = mod.get_num_channels();
  constexpr int kRate = 48000;
  std::vector<int16_t> buffer(kRate / 1000);
  int order = -1, row = -1;
  // At most 400 s of song: a song that never starts over still ends.
  for (int chunk = 0; chunk < 400000; ++chunk) {
    if (mod.get_current_order() != order || mod.get_current_row() != row) {
      if (mod.get_current_order() < order) break;  // the song starts over
      order = mod.get_current_order();
      row = mod.get_current_row();
      RowStart r;
      r.pattern = mod.get_current_pattern();
      r.row = row;
      r.seconds = mod.get_position_seconds();
      r.speed = mod.get_current_speed();
      r.tempo = mod.get_current_tempo();
      for (int c = 0; c < play.channels && c < 8; ++c) {
        const int note =
            mod.get_pattern_row_channel_command(r.pattern, row, c, openmpt::module::command_note);
        if (note != 0) r.notes[c] = note;
      }
      play.rows.push_back(r);
    }
    if (mod.read(kRate, buffer.size(), buffer.data()) == 0) break;
  }
  return play;
}

}  // namespace testkit
