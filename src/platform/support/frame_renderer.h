// Turns the display's state into the picture a monitor shows: 640 x 400 pixels of 0x00RRGGBB,
// from VideoMemory and the DAC in graphics mode, or from the text screen (ROM font, attributes,
// blinking cursor and characters) in text mode.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

class Video;
class Dac;

constexpr int kFramePixels = 640 * 400;

// The 256 colours of a DAC table (six-bit red, green, blue per entry) as the monitor shows them.
std::array<uint32_t, 256> MonitorColours(const std::array<uint8_t, 768>& dac);

// frame: the frame number, which drives the blinking. out must hold kFramePixels values.
void RenderFrame(const Video& video, const Dac& dac, uint64_t frame, uint32_t* out);

// Writes 640 x 400 0x00RRGGBB pixels as an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const char* path, const uint32_t* pixels, int width, int height);

}  // namespace platform
