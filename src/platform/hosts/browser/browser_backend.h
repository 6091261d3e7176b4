// The browser's backend: the machine in virtual time, as headless runs keep it, handing the page
// each frame as it starts: the mix made since the frame before and, while the page shows the
// replay, the frame's picture kept in a ring, so the page can show the one its audio clock has
// reached. A scripted page (a letter's replay) gets its keys from a key script.
//
// The page decides at each frame whether the machine goes on at once or waits for it (the
// browser's bridge sleeps there); nothing here knows of the browser, so it runs in tests too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/hosts/browser/page_keys.h"
#include "platform/hosts/headless/script_player.h"
#include "platform/machine/backend.h"

namespace platform {

// A frame's picture as the monitor shows it: the first 256,000 bytes of VideoMemory and the DAC.
struct KeptPicture {
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{};
  bool graphics = false;
};

// The last kSlots frames' pictures.
class PictureRing {
 public:
  static constexpr int kSlots = 16;
  // Copies the machine's display into the next slot and returns the slot.
  int Keep(Machine& machine);
  // The slot's picture as RGBA bytes (640 x 400 x 4) into rgba; text mode shows black.
  void Render(int slot, uint8_t* rgba) const;

 private:
  std::array<KeptPicture, kSlots> slots_;
  int next_ = 0;
};

// What the page is told of one frame.
struct BrowserFrame {
  uint64_t frame = 0;       // the retrace's number since the machine started
  bool scriptDone = false;  // the key script has run to its end (at this frame or before)
  bool graphics = false;    // mode 100h
  // The mix made up to this frame: audioFrames stereo frames that start at stream position
  // audioStart (44,100 Hz frames since the machine started); audioDue is the position this
  // frame's time has reached (the mix may lag it while a card has not covered it yet).
  const int16_t* audio = nullptr;
  size_t audioFrames = 0;
  uint64_t audioStart = 0;
  uint64_t audioDue = 0;
  int pictureSlot = -1;       // the picture ring's slot of this frame, -1 when none was kept
  uint64_t driveChanges = 0;  // the program's changes to the drive's files so far (Dos::changes)
};

class BrowserPage {
 public:
  virtual ~BrowserPage() = default;
  // At every retrace start, in the main flow. It may wait there (the browser's sleep) as long
  // as the page wants.
  virtual void OnFrame(const BrowserFrame& frame) = 0;
  // The program has ended with code, its last screen still on the machine's display.
  virtual void OnEnded(int code, Machine& machine) {
    (void)code;
    (void)machine;
  }
};

class BrowserBackend : public Backend {
 public:
  BrowserBackend(std::vector<ScriptCommand> script, BrowserPage& page);

  void OnFrame(Machine& machine, uint64_t frame) override;

  // The reader's keys (an interactive page), handed to the keyboard at each frame.
  PageKeys& keys() { return keys_; }

  // Whether pictures go into the ring (not while the page runs ahead to a moment).
  void KeepPictures(bool keep) { keepPictures_ = keep; }
  const PictureRing& pictures() const { return pictures_; }

 private:
  ScriptPlayer script_;
  PageKeys keys_;
  BrowserPage& page_;
  PictureRing pictures_;
  bool keepPictures_ = true;
  std::vector<int16_t> audio_;
  uint64_t audioTaken_ = 0;
};

}  // namespace platform
