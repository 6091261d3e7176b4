// The display adapter: VideoMemory (six 64 KB banks) behind the A000h window, the VESA services
// (mode 100h, window control 4F05h with every call counted, text mode 3), the 80 x 25 text screen
// with attributes and a blinking cursor, and the vertical retrace at 70.086 Hz on port 3DAh bit 3.
//
// Test access: memory() is VideoMemory; windowCalls() counts 4F05h calls; bank() is the bank the
// window shows; textCell(col, row) is (attribute << 8) | character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/pc.h"

namespace platform {

class Machine;
class Dac;

constexpr uint32_t kBankBytes = 65536;
constexpr uint32_t kVideoMemoryBytes = 6 * kBankBytes;
static_assert(kVideoMemoryBytes / kBankBytes == pc::detail::kVesaBanks);
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr double kRefreshHz = 70.086;
// Input-clock ticks of one frame, and of the retrace at its start (the blanking lines of the
// 449-line frame: 49 of them).
constexpr double kFrameTicks = kPitHz / kRefreshHz;
constexpr double kRetraceTicks = kFrameTicks * 49.0 / 449.0;

enum class VideoMode : uint8_t { kText, kGraphics };

class Video : public Device {
 public:
  Video(Machine& machine, Dac& dac);
  uint8_t Read8(uint16_t port) override;
  Tick NextEventTick() const override;
  void AdvanceTo(Tick now) override;

  // ---- BIOS services ----
  void SetVesaMode(uint16_t mode);
  void SetWindow(uint16_t bank);
  void SetTextMode();
  uint8_t* window() { return window_.view; }
  // Makes this adapter's window the one pc.h's window services use (its machine is current).
  void PublishWindow();

  // ---- Console (teletype output on the text screen) ----
  void ConsoleWrite(std::string_view text);
  void ConsoleClear();
  // Puts a whole text screen up at once (a terminal's cells) with its cursor.
  void ShowTextScreen(const std::array<uint16_t, kTextColumns * kTextRows>& cells, int cursorCol,
                      int cursorRow);

  // ---- State ----
  VideoMode mode() const { return mode_; }
  std::array<uint8_t, kVideoMemoryBytes>& memory() { return memory_; }
  const std::array<uint8_t, kVideoMemoryBytes>& memory() const { return memory_; }
  uint64_t windowCalls() const { return window_.calls; }
  uint16_t bank() const { return window_.bank; }
  uint16_t textCell(int col, int row) const { return text_[row * kTextColumns + col]; }
  const std::array<uint16_t, kTextColumns * kTextRows>& textCells() const { return text_; }
  int cursorColumn() const { return cursorCol_; }
  int cursorRow() const { return cursorRow_; }

  // Frames are numbered from 0; frame n's retrace starts at FrameStart(n).
  static Tick FrameStart(uint64_t frame);
  static uint64_t FrameAt(Tick t);
  static bool InRetrace(Tick t);
  // The same, remembering the frame last looked at (the polling loops ask thousands of times).
  bool InRetraceCached(Tick t) const;
  // The first tick after t at which InRetrace gives another answer than at t.
  static Tick NextRetraceEdge(Tick t);
  // Retrace starts the clock has passed (frame 0 starts at tick 0).
  uint64_t framesStarted() const { return framesStarted_; }

 private:
  void NewLine();
  Machine& machine_;
  Dac& dac_;
  std::array<uint8_t, kVideoMemoryBytes> memory_{};
  std::array<uint16_t, kTextColumns * kTextRows> text_{};
  VideoMode mode_ = VideoMode::kText;
  // The bank-switched window; pc::VesaSetWindow changes it directly while this machine is current.
  pc::detail::VesaWindow window_{memory_.data(), memory_.data(), 0, 0};
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  uint64_t framesStarted_ = 1;
  Tick nextFrameStart_ = FrameStart(1);
  mutable Tick cachedStart_ = 0;
  mutable Tick cachedNext_ = 0;
};

}  // namespace platform
