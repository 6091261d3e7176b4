// The window: SDL2 video, keyboard and audio around the machine.
//
// The machine's clock follows the wall clock. The audio callback drives it (it advances the
// machine to the time of the samples it asks for, so the cards' sound arrives without gaps); when
// no audio device opens, a timer thread does. Interrupt handlers run in that thread under the
// machine's lock. The main thread runs the program and services the window from its polls: the
// retrace port, the key poll, Idle() and the delays.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/dac.h"
#include "platform/dos.h"
#include "platform/frame_renderer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/pty_terminal.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/video.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

class WindowBackend : public Backend {
 public:
  WindowBackend(const MachineConfig& config, SDL_Window* window, SDL_Renderer* renderer,
                SDL_Texture* texture)
      : window_(window),
        renderer_(renderer),
        texture_(texture),
        start_(Clock::now()),
        mainThread_(std::this_thread::get_id()),
        pixels_(kFramePixels),
        fullscreen_(config.fullscreen) {}

  bool realTime() const override { return true; }

  // A retrace wait that slept through a whole retrace (a busy host, a slow present) still sees
  // it: the first look in a new frame after a look that saw no retrace reports one. After a look
  // that saw the retrace, the real state is reported, so a wait for its end always ends too.
  Tick DisplayClock(const Machine&) const override {
    const Tick t = WallTicks();
    const uint64_t frame = Video::FrameAt(t);
    bool retrace = Video::InRetrace(t);
    Tick shown = t;
    if (!retrace && frame != readFrame_ && !readRetrace_) {
      shown = Video::FrameStart(frame);
      retrace = true;
    }
    readFrame_ = frame;
    readRetrace_ = retrace;
    return shown;
  }

  Tick WallTicks() const {
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    return static_cast<Tick>(elapsed * kPitHz);
  }

  void AfterPortAccess(Machine& machine, uint16_t port, bool read) override {
    if (!read || port != 0x3DA || !OnMainThread()) return;
    // A retrace wait: present new frames, and rest while the bit has not changed. A read that
    // sees the bit as the one before rests until it changes, so a wait costs one sleep per
    // phase instead of a busy poll.
    const Tick now = WallTicks();
    const bool retrace = Video::InRetrace(now);
    if (retrace == lastRetrace_) RestUntilRetraceChanges(now, retrace);
    lastRetrace_ = retrace;
    Service(machine);
  }

  void Idle(Machine& machine) override {
    if (!OnMainThread()) return;
    Service(machine);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  void Delay(Machine& machine, uint32_t milliseconds) override {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end) {
      if (OnMainThread()) Service(machine);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  void OnConsoleLine(const char* text, size_t length) override {
    std::fwrite(text, 1, length, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  // The program has ended: closing the window no longer throws.
  void SetEnding() { ending_ = true; }

  // Events and presentation; throws ProgramExit{0} once the window has been closed.
  // The title shows the new volume for two seconds.
  void ChangeVolume(Machine& machine, double stepDb) {
    AudioMixer& mixer = machine.audio();
    mixer.SetMasterVolume(mixer.masterVolume() + stepDb);
    char title[64];
    std::snprintf(title, sizeof title, "Quillbox - volume %+.0f dB", mixer.masterVolume());
    SDL_SetWindowTitle(window_, title);
    titleUntil_ = Clock::now() + std::chrono::seconds(2);
  }

  void Service(Machine& machine) {
    if (titleUntil_ && Clock::now() >= *titleUntil_) {
      titleUntil_.reset();
      SDL_SetWindowTitle(window_, "Quillbox");
    }
    const uint64_t frame = Video::FrameAt(WallTicks());
    if (frame != lastFrame_) {
      lastFrame_ = frame;
      PumpEvents(machine);
      Present(machine, frame);
    }
    if (closed_ && !ending_) {
      ending_ = true;
      throw ProgramExit{0};
    }
  }

 private:
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  static void RestUntilRetraceChanges(Tick now, bool retrace) {
    const uint64_t frame = Video::FrameAt(now);
    const double change = retrace ? static_cast<double>(Video::FrameStart(frame)) + kRetraceTicks
                                  : static_cast<double>(Video::FrameStart(frame + 1));
    // Never longer than a frame, whatever the clock says.
    const double ticks = std::clamp(change - static_cast<double>(now), 0.0, kFrameTicks);
    std::this_thread::sleep_for(std::chrono::duration<double>(ticks / kPitHz));
  }

  // A picture like the one on the screen is not sent again (a still text screen, a paused
  // menu): a software renderer would spend most of a core on it. The window's own events (a
  // resize, an uncovered window, fullscreen) send it again.
  void Present(Machine& machine, uint64_t frame) {
    RenderFrame(machine.video(), machine.dac(), frame, pixels_.data());
    if (!windowChanged_ && pixels_ == shown_) return;
    windowChanged_ = false;
    shown_ = pixels_;
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), kScreenWidth * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Ctrl+F5: the picture as PNG under the first free name in the current folder; an existing
  // file is never written over.
  void Screenshot() {
    char name[64];
    bool free = false;
    for (int n = 1; n < 10000 && !free; ++n) {
      std::snprintf(name, sizeof name, "quillbox-%04d.png", n);
      std::error_code ec;
      free = !std::filesystem::exists(name, ec) && !ec;
    }
    if (!free)
      std::printf("Screenshot not saved: quillbox-0001.png to quillbox-9999.png all exist\n");
    else if (WritePng(name, pixels_.data(), kScreenWidth, kScreenHeight))
      std::printf("Screenshot saved to %s\n", name);
    else
      std::printf("Screenshot could not be saved to %s\n", name);
    std::fflush(stdout);
  }

  void PumpEvents(Machine& machine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          closed_ = true;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          OnKey(machine, e.key);
          break;
        case SDL_TEXTINPUT:
          OnText(machine, e.text.text);
          break;
        case SDL_WINDOWEVENT:
          windowChanged_ = true;
          break;
        default:
          break;
      }
    }
  }

  void OnKey(Machine& machine, const SDL_KeyboardEvent& k) {
    const SDL_Keymod mod = static_cast<SDL_Keymod>(k.keysym.mod);
    const bool down = k.type == SDL_KEYDOWN;
    // The window's own keys; a held combination acts once, not at the key repeat rate.
    if (down && k.keysym.scancode == SDL_SCANCODE_RETURN && (mod & KMOD_ALT)) {
      if (k.repeat == 0) ToggleFullscreen();
      return;
    }
    if (down && k.keysym.scancode == SDL_SCANCODE_F5 && (mod & KMOD_CTRL)) {
      if (k.repeat == 0) Screenshot();
      return;
    }
    // Ctrl+F11 and Ctrl+F12: the master volume, 2 dB a press (held: at the repeat rate); the
    // program sees neither the press nor its release.
    const bool f11 = k.keysym.scancode == SDL_SCANCODE_F11;
    const bool f12 = k.keysym.scancode == SDL_SCANCODE_F12;
    if ((f11 || f12) && (down ? (mod & KMOD_CTRL) != 0 : volumeKeyHeld_[f12 ? 1 : 0])) {
      volumeKeyHeld_[f12 ? 1 : 0] = down;
      if (down) ChangeVolume(machine, f12 ? 2.0 : -2.0);
      return;
    }
    const Key key = KeyFromSdlScancode(k.keysym.scancode);
    if (key == Key::kNone) {
      // A key the PC keyboard does not have may still type a character (a national layout).
      if (down) {
        textScan_ = Keyboard::kNationalKeyScan;
        ownText_ = OwnText::kNone;
      }
      return;
    }
    std::lock_guard guard(machine.lock());
    Keyboard& kb = machine.keyboard();
    if (!down) {
      kb.Up(key);
      return;
    }
    kb.SetLocks((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
    if (key == Key::kNumLock || key == Key::kCapsLock) {
      // The host has already changed the light: follow it rather than toggle again.
      kb.Down(key, false);
      kb.SetLocks((mod & KMOD_NUM) != 0, (mod & KMOD_CAPS) != 0);
      return;
    }
    // Text keys without Ctrl or a left Alt are typed through the text input, which knows the
    // host's layout; AltGr (right Alt) is part of typing there.
    const bool command = (mod & KMOD_CTRL) || (mod & KMOD_LALT);
    const bool asText = IsTextKey(key) && !command;
    if (!IsModifierKey(key)) {
      textScan_ = asText ? MakeCode(key) : 0;
      // Space and the keypad deliver their own character, and a text key with Alt its own
      // command; the host may send their text as well.
      ownText_ = asText                  ? OwnText::kNone
                 : IsTextKey(key)        ? OwnText::kAny
                 : IsKeyWithOwnText(key) ? OwnText::kOneAscii
                                         : OwnText::kNone;
    }
    kb.Down(key, !asText);
  }

  void OnText(Machine& machine, const char* utf8) {
    const std::u32string text = DecodeUtf8(utf8);
    // The text of Space or a keypad key came with the key already. Other text is typed even
    // without a key of its own (an input method, a compose sequence, a key the host remapped).
    const bool ownTextOfKey = ownText_ == OwnText::kAny || (ownText_ == OwnText::kOneAscii &&
                                                            text.size() == 1 && text[0] < 0x80);
    ownText_ = OwnText::kNone;
    const uint8_t keyScan = textScan_;
    textScan_ = 0;
    if (ownTextOfKey) return;
    std::lock_guard guard(machine.lock());
    for (char32_t c : text) {
      const auto code = Cp437FromUnicode(c);
      if (!code || *code < 0x20) continue;  // not in CP437: not delivered
      // A national character keeps the scan code of the key that typed it, as the DOS keyboard
      // drivers of those layouts give it, so a letter records it.
      uint8_t scan = keyScan != 0 ? keyScan : Keyboard::kNationalKeyScan;
      if (c < 0x80) {
        if (auto stroke = UsKeyForChar(static_cast<char>(c))) scan = MakeCode(stroke->key);
      }
      machine.keyboard().TypeCp437(scan, *code);
    }
  }

  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // The program has no mouse: on the whole screen the host's pointer would only hide a
    // piece of the picture.
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    windowChanged_ = true;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  Clock::time_point start_;
  std::thread::id mainThread_;
  std::vector<uint32_t> pixels_;
  std::vector<uint32_t> shown_;  // the picture last sent to the window
  bool windowChanged_ = true;
  uint64_t lastFrame_ = ~0ull;
  bool lastRetrace_ = false;
  bool fullscreen_;
  bool closed_ = false;
  bool ending_ = false;
  bool volumeKeyHeld_[2] = {false, false};  // Ctrl+F11, Ctrl+F12 went down and are not yet up
  std::optional<Clock::time_point> titleUntil_;
  uint8_t textScan_ = 0;  // the scan code of the key whose text comes next; 0: none
  // Text that may follow a key which has delivered its keystroke already: none, any text (a
  // command such as Alt+letter), or its one ASCII character (Space, the keypad).
  enum class OwnText { kNone, kAny, kOneAscii };
  OwnText ownText_ = OwnText::kNone;
  mutable uint64_t readFrame_ = 0;
  mutable bool readRetrace_ = true;
};

// The state the audio callback and the timer thread share with the main thread.
struct ClockDriver {
  Machine* machine = nullptr;
  WindowBackend* backend = nullptr;
  uint32_t rate = 44100;
  uint64_t framesPlayed = 0;
  uint64_t leadFrames = 0;  // the machine runs this far ahead of the samples played
  Tick startTick = 0;
  std::atomic<bool> running{false};
};

void AudioCallback(void* userdata, Uint8* stream, int len) {
  auto* d = static_cast<ClockDriver*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t frames = static_cast<size_t>(len) / 4;
  size_t got = 0;
  if (d->running.load()) {
    try {
      std::lock_guard guard(d->machine->lock());
      d->framesPlayed += frames;
      // The machine runs up to the end of these samples; the cards render as it goes.
      const Tick target = d->startTick + (d->framesPlayed + d->leadFrames) * kPitHz / d->rate;
      d->machine->AdvanceTo(target);
      got = d->machine->audio().Pull(out, frames);
    } catch (...) {
      // A fault in interrupt context must not take the audio thread down; the frame is silent.
    }
  }
  std::fill(out + got * 2, out + frames * 2, int16_t{0});
}

void TimerThread(ClockDriver* d) {
  while (d->running.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    try {
      std::lock_guard guard(d->machine->lock());
      d->machine->AdvanceTo(d->startTick + d->backend->WallTicks());
      // No device plays the sound: keep the mixer from piling it up.
      int16_t sink[512 * 2];
      while (d->machine->audio().Pull(sink, 512) == 512) {
      }
    } catch (...) {
    }
  }
}

// A program started by the DOS shell runs on a pseudo-terminal shown as the text screen; the
// window's keys go to it. The machine (and the music) runs on meanwhile.
int RunOnTerminal(const std::string& program, const std::vector<std::string>& args) {
  Machine& machine = CurrentMachine();
  PtyTerminal terminal;
  if (!terminal.Start(program, args, machine.config().driveC)) return -1;
  auto show = [&] {
    std::lock_guard guard(machine.lock());
    machine.video().ShowTextScreen(terminal.Cells(), terminal.cursorColumn(), terminal.cursorRow());
  };
  while (terminal.Pump()) {
    show();
    // An empty key poll services the window (and throws if it was closed).
    while (pc::BiosKeyWaiting()) terminal.SendKey(pc::BiosReadKey());
    pc::DelayMs(2);
  }
  show();
  return terminal.exitCode();
}

// The BIOS time of day at start: the host's local time since midnight.
uint32_t TimeOfDayNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return static_cast<uint32_t>(seconds * kPitHz / 65536.0);
}

// The window's scale: the one asked for, or the largest smaller one whose window fits on the
// desktop, so the title bar and the picture's edges stay on the screen.
int ScaleThatFits(int requested, int width, int height) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return requested;
  int scale = requested;
  while (scale > 1 && (width * scale > usable.w || height * scale > usable.h)) --scale;
  return scale;
}

}  // namespace

int RunWindow(const MachineConfig& config, ProgramMain program) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "quillbox: cannot open the window: %s\n", SDL_GetError());
    return 1;
  }
  const int height = config.aspect ? 480 : 400;
  const int scale = ScaleThatFits(config.scale, 640, height);
  SDL_Window* window = SDL_CreateWindow(
      "Quillbox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, height * scale,
      SDL_WINDOW_RESIZABLE | (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING, 640, 400)
                                  : nullptr;
  if (!texture) {
    std::fprintf(stderr, "quillbox: cannot open the window: %s\n", SDL_GetError());
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  // The picture keeps its shape in any window size: 640 x 400, or stretched to 4:3. A window
  // smaller than one picture would cut its edges off.
  SDL_SetWindowMinimumSize(window, 640, height);
  SDL_RenderSetLogicalSize(renderer, 640, height);
  if (!config.aspect) SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  SDL_StartTextInput();
  if (config.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  ClockDriver driver;
  SDL_AudioDeviceID audio = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms a buffer: well inside 40 ms with double buffering
    want.callback = AudioCallback;
    want.userdata = &driver;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio && have.freq != 44100 && have.freq != 48000) {
      SDL_CloseAudioDevice(audio);
      audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (audio) driver.rate = static_cast<uint32_t>(have.freq);
    // 5 ms ahead, so the resamplers always hold a full buffer and no gap opens.
    driver.leadFrames = driver.rate / 200;
  }
  // The program runs on without sound (the clock then follows the wall clock alone); the user
  // learns why the music is not heard.
  if (!audio)
    std::fprintf(stderr, "quillbox: no sound output (%s); running silent\n", SDL_GetError());

  MachineConfig machineConfig = config;
  machineConfig.audioRateHz = driver.rate;
  int code = 0;
  {
    Machine machine(machineConfig);
    auto owned = std::make_unique<WindowBackend>(config, window, renderer, texture);
    WindowBackend* backend = owned.get();
    machine.SetBackend(std::move(owned));
    machine.timeOfDay() = TimeOfDayNow();
    machine.dos().SetExecRunner(RunOnTerminal);
    MachineScope scope(machine);
    driver.machine = &machine;
    driver.backend = backend;
    driver.running = true;
    std::thread timer;
    if (audio)
      SDL_PauseAudioDevice(audio, 0);
    else
      timer = std::thread(TimerThread, &driver);

    auto runGuarded = [&code](auto&& body) {
      try {
        body();
      } catch (const ProgramExit& e) {
        code = e.code;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "quillbox: internal error: %s\n", e.what());
        code = 1;
      }
    };
    runGuarded([&] { program(); });
    backend->SetEnding();
    // The exit chain runs at every end, as DOS runs it.
    runGuarded([&] { machine.dos().RunExitChain(); });
    machine.FlushConsole();
    driver.running = false;
    if (audio) SDL_CloseAudioDevice(audio);
    if (timer.joinable()) timer.join();
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace platform
