// Four-channel MOD files of one pattern whose notes are looped square waves: their pitch and
// loudness are easy to read back from the mixed output.
#pragma once

#include <cstdint>
#include <vector>

struct SquareNote {
  int row;     // of the song's one pattern, on channel 1
  int cycle;   // bytes of one square wave in the note's own looped sample
  int period;  // Amiga period
};

// Every note has a looped 1024-byte square-wave sample of its own, at full volume.
std::vector<uint8_t> SquareSong(const std::vector<SquareNote>& notes);
