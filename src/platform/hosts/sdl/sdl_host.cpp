// The window: SDL2 video, keyboard and audio around the machine.
//
// The machine's clock follows the wall clock, run by an interrupt-context thread of its own
// (interrupt_thread.h) that also fills the audio queue; the audio device's callback only copies
// out of that queue. The main thread runs the program and services the window from its polls:
// the retrace port, the key poll, Idle() and the delays. Host keys go into the BIOS buffer there,
// in the order the host sent them.
#include "platform/hosts/sdl/sdl_host.h"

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

#include "platform/audio/audio_mixer.h"
#include "platform/devices/dac.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/video.h"
#include "platform/dos/dos.h"
#include "platform/hosts/recordings.h"
#include "platform/hosts/sdl/audio_queue.h"
#include "platform/hosts/sdl/frame_source.h"
#include "platform/hosts/sdl/interrupt_thread.h"
#include "platform/hosts/sdl/pty_terminal.h"
#include "platform/hosts/sdl/retrace_pacer.h"
#include "platform/hosts/sdl/sdl_keys.h"
#include "platform/hosts/sdl/window_presenter.h"
#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/support/cp437.h"
#include "platform/support/frame_renderer.h"

namespace platform {

namespace {

using Clock = WallClock;

// The longest any wait for the machine lasts: a stalled machine thread never hangs the program.
constexpr auto kLongestWait = std::chrono::milliseconds(50);
// A frame of the display, for the waits that end at the next one.
constexpr auto kFrame = std::chrono::microseconds(static_cast<int64_t>(1e6 / kRefreshHz));

class WindowBackend : public Backend {
 public:
  WindowBackend(const MachineConfig& config, SDL_Window* window,
                std::unique_ptr<WindowPresenter> presenter)
      : Backend(/*plainPortTiming=*/false),
        window_(window),
        presenter_(std::move(presenter)),
        mainThread_(std::this_thread::get_id()),
        fullscreen_(config.fullscreen) {
    FollowDisplayRate();
  }

  void SetClock(InterruptThread* clock) { clock_ = clock; }
  bool realTime() const override { return true; }

  // The program's retrace waits follow the machine's frames (retrace_pacer.h); a handler that
  // looks at the bit sees the machine's own time.
  Tick DisplayClock(const Machine& machine) const override {
    if (!OnMainThread() || !clock_) return machine.Now();
    if (pacer_.Read(clock_->framesStarted() - 1)) return Video::FrameStart(pacer_.seen());
    return Video::FrameStart(pacer_.seen()) + static_cast<Tick>(kRetraceTicks) + 1;
  }

  void AfterPortAccess(Machine& machine, uint16_t port, bool read) override {
    if (!OnMainThread() || !clock_) return;
    if (machine.PortMapped(port))
      devicePortUsed_ = true;
    else
      emptyPortUsed_ = true;
    if (port != 0x3DA) {
      // A timed device's port may bring the machine's next event closer.
      const bool passive = port == 0x60 || port == 0x64 || (port >= 0x3C7 && port <= 0x3C9);
      if (!read && !passive) clock_->Wake();
      return;
    }
    if (!read) return;
    if (pacer_.reported()) {
      Service(machine);
    } else if (pacer_.MustWait(clock_->framesStarted() - 1)) {
      clock_->WaitForFrameAfter(pacer_.seen() + 1, Clock::now() + kLongestWait);
      // Paused, no frame comes: the window is still serviced.
      if (clock_->speed() == 0) Service(machine);
    }
  }

  // A busy-wait's pass waits for the machine's next one: whatever the loop waits for, an
  // interrupt's flag or a key, can only change there or at a frame.
  //
  // A pass that touched only ports where no device answers waits for nothing the machine can
  // change (a probe for an absent card): a number of those in each frame go on at once.
  void Idle(Machine& machine) override {
    if (!OnMainThread() || !clock_) return;
    const bool probe = emptyPortUsed_ && !devicePortUsed_;
    emptyPortUsed_ = devicePortUsed_ = false;
    Service(machine);
    if (probe) {
      const uint64_t frame = clock_->framesStarted();
      if (frame != quickIdleFrame_) {
        quickIdleFrame_ = frame;
        quickIdles_ = 0;
      }
      if (++quickIdles_ <= kQuickIdlesPerFrame) return;
    }
    clock_->WaitForPass(Clock::now() + kFrame);
  }

  // A delay is machine time: it stands still while paused and passes faster when fast.
  void Delay(Machine& machine, uint32_t milliseconds) override {
    if (!OnMainThread() || !clock_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      return;
    }
    double left = milliseconds / 1000.0;  // machine seconds
    for (auto last = Clock::now(); left > 0;) {
      Service(machine);
      const int speed = clock_->speed();
      auto slice = std::chrono::duration_cast<Clock::duration>(kLongestWait);
      if (speed > 0)
        slice = std::min(slice, std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(left / speed)));
      clock_->WaitForFrameAfter(clock_->framesStarted(), last + slice);
      const auto now = Clock::now();
      left -= std::chrono::duration<double>(now - last).count() * speed;
      last = now;
    }
    Service(machine);
  }

  void OnConsoleLine(const char* text, size_t length) override {
    std::fwrite(text, 1, length, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  // The program has ended: closing the window no longer throws.
  void SetEnding() { ending_ = true; }
  uint64_t framesShown() const { return framesShown_; }
  bool fullscreen() const { return fullscreen_; }

  // The title shows the new volume for two seconds.
  void ChangeVolume(Machine& machine, double stepDb) {
    double db = 0;
    {
      std::lock_guard guard(machine.lock());
      AudioMixer& mixer = machine.audio();
      mixer.SetMasterVolume(mixer.masterVolume() + stepDb);
      db = mixer.masterVolume();
    }
    char title[64];
    std::snprintf(title, sizeof title, "Quillbox - volume %+.0f dB", db);
    SDL_SetWindowTitle(window_, title);
    titleUntil_ = Clock::now() + std::chrono::seconds(2);
  }

  // Alt+Pause stands the machine still and sets it going again; Alt+F12 held runs it fast.
  // A pause while fast goes on fast if the key is still held.
  void FollowPace() {
    const int speed = paused_ ? 0 : fast_ ? InterruptThread::kMaxSpeed : 1;
    if (speed == clock_->speed()) return;
    clock_->SetSpeed(speed);
    titleUntil_.reset();
    SDL_SetWindowTitle(window_, BaseTitle());
  }

  const char* BaseTitle() const {
    if (paused_) return "Quillbox - paused (Alt+Pause resumes)";
    if (fast_) return "Quillbox - fast (8x while Alt+F12 is held)";
    return "Quillbox";
  }

  // Events and presentation, once per machine frame; throws ProgramExit{0} once the window has
  // been closed.
  void Service(Machine& machine) {
    if (titleUntil_ && Clock::now() >= *titleUntil_) {
      titleUntil_.reset();
      SDL_SetWindowTitle(window_, BaseTitle());
    }
    // Once a frame, and a frame's time apart while paused, when the frames stand still.
    const uint64_t frames = clock_->framesStarted();
    const auto now = Clock::now();
    if (frames != servicedFrames_ || now >= nextService_) {
      servicedFrames_ = frames;
      nextService_ = now + kFrame;
      PumpEvents(machine);
      Present(machine, frames - 1);
    }
    if (closed_ && !ending_) {
      ending_ = true;
      throw ProgramExit{0};
    }
  }

 private:
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  // Never more pictures than the display shows: a 60 Hz screen gets 60 of the 70 frames.
  void FollowDisplayRate() {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    double hz = 60.0;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      hz = mode.refresh_rate;
    presentPeriod_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(hz, 1.0)));
  }

  void Present(Machine& machine, uint64_t frame) {
    const auto now = Clock::now();
    // A little early is fine: a frame that comes just before the display's next picture.
    if (!windowChanged_ && now + std::chrono::milliseconds(2) < nextPresent_) return;
    // Paused, the picture stands as it was; only a changed window is drawn again.
    const bool paused = clock_->speed() == 0;
    if (paused && !windowChanged_) return;
    if (!paused) {
      std::lock_guard guard(machine.lock());
      frame_.Render(machine.video(), machine.dac(), frame);
    }
    if (windowChanged_) presenter_->WindowChanged();
    windowChanged_ = false;
    if (!presenter_->Show(frame_.pixels(), frame_.rows())) return;
    ++framesShown_;
    nextPresent_ = std::max(nextPresent_ + presentPeriod_, now);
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
    else if (WritePng(name, frame_.pixels(), kScreenWidth, kScreenHeight))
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
          // The release of a held Alt+F12 goes to whichever window has the focus then.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && fast_) {
            fast_ = false;
            FollowPace();
          }
          if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) FollowDisplayRate();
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
    // Alt+Pause and Alt+F12: the machine's pace; neither key, nor its release, reaches the program.
    // A held key's repeats stay the window's even after Alt has been let go.
    const bool pause = k.keysym.scancode == SDL_SCANCODE_PAUSE;
    if (pause && (down ? (mod & KMOD_ALT) != 0 || pauseKeyHeld_ : pauseKeyHeld_)) {
      pauseKeyHeld_ = down;
      if (down && k.repeat == 0) {
        paused_ = !paused_;
        FollowPace();
      }
      return;
    }
    if (f12 && (down ? (mod & KMOD_ALT) != 0 || fast_ : fast_)) {
      fast_ = down;
      FollowPace();
      return;
    }
    // Paused, the machine takes no keys; releases still come, so no key stays down in it.
    if (paused_ && down) return;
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
    if (ownTextOfKey || paused_) return;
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
  std::unique_ptr<WindowPresenter> presenter_;
  InterruptThread* clock_ = nullptr;
  std::thread::id mainThread_;
  FrameSource frame_;  // the picture last rendered
  mutable RetracePacer pacer_;
  uint64_t servicedFrames_ = 0;
  uint64_t framesShown_ = 0;
  Clock::duration presentPeriod_{};
  Clock::time_point nextPresent_{};
  bool windowChanged_ = true;
  bool fullscreen_;
  bool closed_ = false;
  bool ending_ = false;
  bool volumeKeyHeld_[2] = {false, false};  // Ctrl+F11, Ctrl+F12 went down and are not yet up
  bool pauseKeyHeld_ = false;               // Alt+Pause went down and is not yet up
  bool paused_ = false;
  bool fast_ = false;  // Alt+F12 is held
  Clock::time_point nextService_{};
  std::optional<Clock::time_point> titleUntil_;
  // Busy-wait passes since the last Idle: ports of a device used, ports of none used.
  bool devicePortUsed_ = false;
  bool emptyPortUsed_ = false;
  static constexpr int kQuickIdlesPerFrame = 128;
  uint64_t quickIdleFrame_ = 0;
  int quickIdles_ = 0;
  uint8_t textScan_ = 0;  // the scan code of the key whose text comes next; 0: none
  // Text that may follow a key which has delivered its keystroke already: none, any text (a
  // command such as Alt+letter), or its one ASCII character (Space, the keypad).
  enum class OwnText { kNone, kAny, kOneAscii };
  OwnText ownText_ = OwnText::kNone;
};

// The queue is made once the device's buffer size is known, before the device is unpaused.
struct AudioSink {
  AudioQueue* queue = nullptr;
};

void AudioCallback(void* userdata, Uint8* stream, int len) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t frames = static_cast<size_t>(len) / 4;
  if (AudioQueue* queue = static_cast<AudioSink*>(userdata)->queue)
    queue->Pop(out, frames);
  else
    std::fill(out, out + frames * 2, int16_t{0});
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

int RunWindow(const MachineConfig& config, ProgramMain program, WindowEnd* end) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "quillbox: cannot open the window: %s\n", SDL_GetError());
    return 1;
  }
  const auto wallStart = Clock::now();
  const int height = config.aspect ? 480 : 400;
  const int scale = ScaleThatFits(config.scale, 640, height);
  SDL_Window* window = SDL_CreateWindow(
      "Quillbox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale, height * scale,
      SDL_WINDOW_RESIZABLE | (config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  std::unique_ptr<WindowPresenter> presenter =
      window ? WindowPresenter::Create(window, config.aspect) : nullptr;
  if (!presenter) {
    std::fprintf(stderr, "quillbox: cannot open the window: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  // The picture keeps its shape in any window size: 640 x 400, or stretched to 4:3. A window
  // smaller than one picture would cut its edges off.
  SDL_SetWindowMinimumSize(window, 640, height);
  SDL_StartTextInput();
  if (config.fullscreen) SDL_ShowCursor(SDL_DISABLE);

  uint32_t rate = 44100;
  AudioSink sink;
  std::unique_ptr<AudioQueue> queue;
  SDL_AudioDeviceID audio = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 21 ms a buffer: SDL's disk and dummy drivers, which sleep whole milliseconds per
    // buffer, then keep within half a percent of their nominal rate.
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = &sink;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio && have.freq != 44100 && have.freq != 48000) {
      SDL_CloseAudioDevice(audio);
      audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (audio) {
      rate = static_cast<uint32_t>(have.freq);
      // On average half a device buffer and 10 ms to spare: the cards hand over their sound
      // in runs of up to 10 ms, and a machine pass may come late. At most a device buffer and
      // 16 ms: within 40 ms from the machine to the device buffer.
      const size_t target = have.samples / 2 + rate / 100;
      const size_t capacity = have.samples + rate / 60;
      // It starts playing with a whole device buffer and 10 ms in it: room for the first
      // second, while the drift control learns the device's pace.
      queue = std::make_unique<AudioQueue>(capacity, have.samples + rate / 100, target);
      sink.queue = queue.get();
    }
  }
  // The program runs on without sound (the clock then follows the wall clock alone); the user
  // learns why the music is not heard.
  if (!audio)
    std::fprintf(stderr, "quillbox: no sound output (%s); running silent\n", SDL_GetError());

  MachineConfig machineConfig = config;
  machineConfig.audioRateHz = rate;
  int code = 0;
  uint64_t frames = 0, shown = 0;
  double clockSeconds = 0;
  {
    Machine machine(machineConfig);
    Recordings recordings(machine);
    auto owned = std::make_unique<WindowBackend>(config, window, std::move(presenter));
    WindowBackend* backend = owned.get();
    machine.SetBackend(std::move(owned));
    machine.timeOfDay() = TimeOfDayNow();
    machine.dos().SetExecRunner(RunOnTerminal);
    MachineScope scope(machine);
    // Without a device nobody hears the mix: the cards' sound is not resampled at all.
    if (!queue) machine.audio().SetListening(false);
    InterruptThread clock(machine, queue.get(), rate);
    backend->SetClock(&clock);
    clock.Start();
    const auto clockStart = Clock::now();
    if (audio) SDL_PauseAudioDevice(audio, 0);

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
    clock.Stop();
    // A recording that could not be made or written is a failed run, whatever the program did.
    if (!recordings.End("quillbox")) code = 1;
    if (!recordings.opened()) code = 2;
    clockSeconds = std::chrono::duration<double>(Clock::now() - clockStart).count();
    if (audio) SDL_CloseAudioDevice(audio);
    frames = clock.framesStarted() - 1;
    shown = backend->framesShown();
    if (end != nullptr) *end = WindowEnd{machine.audio().masterVolume(), backend->fullscreen()};
  }
  if (config.stats) {
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    std::fprintf(stderr, "quillbox: stats: wall %.2f s, frames %llu (%.3f/s), shown %llu", wall,
                 static_cast<unsigned long long>(frames),
                 clockSeconds > 0 ? static_cast<double>(frames) / clockSeconds : 0.0,
                 static_cast<unsigned long long>(shown));
    if (queue) {
      std::fprintf(stderr, ", audio underruns %llu, audio queue max %zu frames (%.1f ms)\n",
                   static_cast<unsigned long long>(queue->underruns()), queue->maxDepth(),
                   1000.0 * static_cast<double>(queue->maxDepth()) / rate);
    } else {
      std::fprintf(stderr, ", no audio\n");
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace platform
