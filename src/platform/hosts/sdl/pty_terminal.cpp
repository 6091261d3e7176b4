/*
 * Runs a host program on a pseudo-terminal and keeps its screen in libvterm, translating between
 * that and the PC's text mode. Bytes the program prints go from Pump into the emulator, and Cells
 * turns the emulator's grid into characters with attributes. Keys go the other way: SendKey hands
 * most of them to the emulator, whose encoded bytes come back through OutputCallback to
 * WriteToProgram. The master descriptor and the child's pid are the shared state, each -1 when
 * there is none. Start comes before Pump, and Pump is called repeatedly, since the child's end is
 * noticed there.
 */
#include "platform/hosts/sdl/pty_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>

#include "platform/support/cp437.h"

namespace platform {
namespace {

// The VGA's text colour of an xterm colour: the low eight swap red and blue bit order.
uint8_t VgaColour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return foreground ? 7 : 0;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    // Indexed by the ANSI number, where bit 0 is red and bit 2 blue; the VGA has them the other
    // way round. Bit 3 means bright in both, so index 9 gives 4 | 8 = 12.
    static constexpr uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    uint8_t index = colour.indexed.idx;
    if (index < 16) return static_cast<uint8_t>(kAnsiToVga[index & 7] | (index & 8));
    // Indexes 16 to 255 are not looked up: they take the same grey on black as the default
    // colours.
    return foreground ? 7 : 0;
  }
  // RGB: the nearest of the eight base colours, bright when it is light.
  const auto& rgb = colour.rgb;
  // Each channel above 85 sets its bit, and one above 170 makes the whole colour bright: (200,
  // 100, 0) gives 4 | 2 = 6, then 14.
  uint8_t vga = static_cast<uint8_t>((rgb.red > 85 ? 4 : 0) | (rgb.green > 85 ? 2 : 0) |
                                     (rgb.blue > 85 ? 1 : 0));
  if (rgb.red > 170 || rgb.green > 170 || rgb.blue > 170) vga |= 8;
  return vga;
}

struct KeyMapping {
  uint8_t scan;
  VTermKey key;
  VTermModifier mod = VTERM_MOD_NONE;
};
// The BIOS's scan codes of the keys without a character, Ctrl variants included.
constexpr KeyMapping kScanKeys[] = {
    {0x48, VTERM_KEY_UP},
    {0x50, VTERM_KEY_DOWN},
    {0x4B, VTERM_KEY_LEFT},
    {0x4D, VTERM_KEY_RIGHT},
    {0x47, VTERM_KEY_HOME},
    {0x4F, VTERM_KEY_END},
    {0x49, VTERM_KEY_PAGEUP},
    {0x51, VTERM_KEY_PAGEDOWN},
    {0x52, VTERM_KEY_INS},
    {0x53, VTERM_KEY_DEL},
    {0x8D, VTERM_KEY_UP, VTERM_MOD_CTRL},
    {0x91, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
    {0x73, VTERM_KEY_LEFT, VTERM_MOD_CTRL},
    {0x74, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {0x77, VTERM_KEY_HOME, VTERM_MOD_CTRL},
    {0x75, VTERM_KEY_END, VTERM_MOD_CTRL},
    {0x84, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL},
    {0x76, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {0x85, static_cast<VTermKey>(VTERM_KEY_FUNCTION(11))},
    {0x86, static_cast<VTermKey>(VTERM_KEY_FUNCTION(12))},
};

// Alt+letter comes from the BIOS as the letter key's scan code with character 0.
constexpr char kAltLetters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
// The letters' index is the scan code less this: 0x1E gives 14, which is 'a'. The zeros in the
// string fill the codes between the letter rows.
constexpr uint8_t kFirstAltLetterScan = 0x10;

}  // namespace

PtyTerminal::PtyTerminal() {
  vterm_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_reset(screen_, 1);
  // The emulator keeps this pointer, so the object must stay at one address.
  vterm_output_set_callback(vterm_, &PtyTerminal::OutputCallback, this);
}

PtyTerminal::~PtyTerminal() {
  // Closing the terminal hangs it up, as a modem line dropping would: its programs get SIGHUP,
  // and one blocked writing to it is released.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  if (child_ > 0) {
    ::kill(-child_, SIGHUP);
    ::kill(child_, SIGHUP);
    // A program that ignores the hang-up must not keep the window from closing: after a short
    // grace it is killed.
    for (int wait = 0; wait < 50 && child_ > 0; ++wait) {
      Reap(false);
      if (child_ > 0) ::usleep(10000);
    }
    if (child_ > 0) {
      ::kill(-child_, SIGKILL);
      ::kill(child_, SIGKILL);
      Reap(true);
    }
  }
  vterm_free(vterm_);
}

bool PtyTerminal::Start(const std::string& program, const std::vector<std::string>& args,
                        const std::filesystem::path& directory) {
  // The size is set before the program starts, so its first query already finds 80 x 25.
  struct winsize size {};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int master = -1;
  pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return false;
  if (child == 0) {
    // execv wants writable strings; these copies own the characters argv points to and must
    // outlive it.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    std::string argv0 = program;
    argv.push_back(argv0.data());
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::setenv("TERM", "xterm", 1);
    // _exit skips the exit handlers and stdio buffers inherited from the parent. The parent's
    // Start has succeeded by then, so a failure here shows only as exit code 127.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  master_ = master;
  child_ = child;
  return true;
}

// Collects the child's status at most once. Clearing child_ afterwards keeps later calls from
// signalling or waiting for a pid the system may have reused.
void PtyTerminal::Reap(bool wait) {
  if (child_ <= 0) return;
  int status = 0;
  pid_t done = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
  if (done == child_) {
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    child_ = -1;
  }
}

bool PtyTerminal::Pump() {
  if (master_ < 0) return false;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      vterm_input_write(vterm_, buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing more to read for now. A descendant may hold the terminal open after the program has
    // ended, so the end is looked for here too, not just at end of file.
    if (n < 0 && errno == EAGAIN) {
      Reap(false);
      return child_ > 0;
    }
    break;  // end of file, or EIO once the program and its children have closed the terminal
  }
  Reap(true);
  ::close(master_);
  master_ = -1;
  return false;
}

void PtyTerminal::SendKey(uint16_t biosKey) {
  auto scan = static_cast<uint8_t>(biosKey >> 8);
  auto character = static_cast<uint8_t>(biosKey);
  // Character 0 or 0xE0 marks a key known by its scan code alone: 0x48E0 is the grey Up arrow and
  // goes on to the table below.
  if (character != 0 && character != 0xE0) {
    switch (character) {
      case 0x0D:
        vterm_keyboard_key(vterm_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
        return;
      case 0x08:
        vterm_keyboard_key(vterm_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
        return;
      case 0x09:
        vterm_keyboard_key(vterm_, VTERM_KEY_TAB, VTERM_MOD_NONE);
        return;
      case 0x1B:
        vterm_keyboard_key(vterm_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
        return;
      default:
        // Other control characters go out as they are: Ctrl+C is byte 3, which the terminal's line
        // discipline can turn into an interrupt.
        if (character < 0x20) {
          char control = static_cast<char>(character);
          WriteToProgram(&control, 1);
        } else {
          vterm_keyboard_unichar(vterm_, UnicodeFromCp437(character), VTERM_MOD_NONE);
        }
        return;
    }
  }
  for (const auto& mapping : kScanKeys) {
    if (mapping.scan == scan) {
      vterm_keyboard_key(vterm_, mapping.key, mapping.mod);
      return;
    }
  }
  // The - 1 leaves out the string's closing zero, so the last code accepted is 0x32, 'm'.
  if (character == 0 && scan >= kFirstAltLetterScan &&
      scan < kFirstAltLetterScan + sizeof kAltLetters - 1 &&
      kAltLetters[scan - kFirstAltLetterScan] != '\0') {
    vterm_keyboard_unichar(vterm_, static_cast<uint32_t>(kAltLetters[scan - kFirstAltLetterScan]),
                           VTERM_MOD_ALT);
    return;
  }
  // F1 to F10 are consecutive: 0x3B - 0x3A = 1. A key that matches nothing is dropped.
  if (scan >= 0x3B && scan <= 0x44)
    vterm_keyboard_key(vterm_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(scan - 0x3A)),
                       VTERM_MOD_NONE);
}

void PtyTerminal::OutputCallback(const char* bytes, size_t length, void* self) {
  static_cast<PtyTerminal*>(self)->WriteToProgram(bytes, length);
}

void PtyTerminal::WriteToProgram(const char* bytes, size_t length) {
  // A write may take only part of the bytes, so the rest is tried again. Without an open terminal
  // the bytes are discarded.
  while (master_ >= 0 && length > 0) {
    ssize_t n = ::write(master_, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program is not reading; the key is dropped, as a full buffer would
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

std::array<uint16_t, PtyTerminal::kColumns * PtyTerminal::kRows> PtyTerminal::Cells() const {
  std::array<uint16_t, kColumns * kRows> cells{};
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
      uint8_t code = ' ';
      // Only the cell's first code point counts, so combining marks are lost; a character CP437
      // lacks becomes '?'.
      if (cell.chars[0] != 0) code = Cp437FromUnicode(cell.chars[0]).value_or('?');
      if (code < 0x20) code = ' ';
      uint8_t fg = VgaColour(cell.fg, true);
      uint8_t bg = VgaColour(cell.bg, false);
      // Reverse is applied before bold, so bold brightens the colour the text is finally drawn in.
      if (cell.attrs.reverse) std::swap(fg, bg);
      if (cell.attrs.bold) fg |= 8;
      // The background keeps three bits, because bit 7 of a VGA attribute can mean blinking. Grey
      // on black is 0x07, so 'A' is stored as 0x0741.
      auto attribute = static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15));
      cells[row * kColumns + col] = static_cast<uint16_t>(attribute << 8 | code);
    }
  }
  return cells;
}

int PtyTerminal::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col;
}

int PtyTerminal::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row;
}

}  // namespace platform
