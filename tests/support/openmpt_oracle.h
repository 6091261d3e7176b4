// libopenmpt as an oracle of a song's rows: one pass of the song, with the time each row starts,
// the speed and tempo it plays at and the notes it starts. The players' oracle tests set their
// own play beside it, row for row.
#pragma once

#include <cstdint>
#include <vector>

namespace testkit {

struct RowStart {
  int pattern = 0;
  int row = 0;  // 0-63
  double seconds = 0;
  int notes[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // note number started per channel, or -1
  int speed = 6, tempo = 125;                       // openmpt's
};

struct OpenMptPlay {
  int channels = 0;
  std::vector<RowStart> rows;  // until the song ends or starts over
};

// Notes are openmpt's numbers (C-0 is 1); rows are seen per millisecond of its output.
OpenMptPlay PlayThroughOpenMpt(const std::vector<uint8_t>& bytes);

}  // namespace testkit
