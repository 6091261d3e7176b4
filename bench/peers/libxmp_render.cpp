// libxmp_render SONG SECONDS: renders SECONDS of SONG through libxmp (44.1 kHz stereo) into memory
// and exits, so that the peer benchmark can count libxmp's instructions in a process of its own,
// as it counts ours. Exit code 0 rendered, 2 the song cannot be loaded, 1 bad arguments.
#include <xmp.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const long seconds = std::strtol(argv[2], nullptr, 10);
  if (seconds <= 0 || seconds > 36000) return 1;
  constexpr int kRate = 44100;
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, argv[1]) != 0) {
    xmp_free_context(context);
    return 2;
  }
  int rc = 2;
  if (xmp_start_player(context, kRate, 0) == 0) {
    std::vector<int16_t> buffer(4096 * 2);
    for (int64_t frames = 0; frames < int64_t{kRate} * seconds;
         frames += static_cast<int64_t>(buffer.size() / 2))
      xmp_play_buffer(context, buffer.data(), static_cast<int>(buffer.size() * 2), 0);
    xmp_end_player(context);
    rc = 0;
  }
  xmp_release_module(context);
  xmp_free_context(context);
  return rc;
}
