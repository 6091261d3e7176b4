// The PC as Quillbox's program sees it: I/O ports, interrupt vectors, the BIOS and DOS services.
//
// Every call goes to the current emulated machine (see machine.h). The program includes only this
// header from platform/; it never sees SDL, host files or the machine's devices directly.
// All calls are made from the main flow unless a line says "also from interrupt context".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// ---- I/O ports (also from interrupt context) ------------------------------------------------
// A port that no device answers reads FFh (FFFFh for 16 bits); writes to it are dropped.
uint8_t PortRead8(uint16_t port);
uint16_t PortRead16(uint16_t port);
void PortWrite8(uint16_t port, uint8_t value);
void PortWrite16(uint16_t port, uint16_t value);

// ---- Interrupts -------------------------------------------------------------------------------
// A vector is a host function; the machine calls it in interrupt context when its IRQ fires.
using InterruptHandler = void (*)();

// DOS get/set interrupt vector (INT 21h AH=35h/25h). Vector 8 is IRQ 0 (timer), 8+n is IRQ n.
InterruptHandler GetVector(uint8_t vector);
void SetVector(uint8_t vector, InterruptHandler handler);
// Calls a handler the way an interrupt calls it (a chained "previous handler"). A null handler
// is ignored. Also from interrupt context.
void CallHandler(InterruptHandler handler);

// cli ... sti: while an InterruptsOff is alive in the main flow, no interrupt handler runs; the
// ones that came due run when the last guard ends. Nests. Never hold it across a busy-wait.
class InterruptsOff {
 public:
  InterruptsOff();
  ~InterruptsOff();
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;
};

// ---- Time ---------------------------------------------------------------------------------
// One pass of a busy-wait loop. Lets machine time go on (headless: a small virtual step; window:
// a short sleep) and keeps the window live. Every loop that waits for the machine calls it.
void Idle();
// DOS/BIOS millisecond wait (the machine runs, interrupts fire, the window stays live).
void DelayMs(uint32_t milliseconds);
// The BIOS time-of-day counter (0040:006C), advanced by the BIOS INT 8 handler.
uint32_t BiosTimeOfDay();

// ---- Video BIOS (INT 10h) -------------------------------------------------------------------
void VesaSetMode(uint16_t mode);  // AX=4F02h, BX=mode; 100h: 640x400x256, memory cleared
void BiosSetTextMode();           // AX=0003h: 80x25 colour text, screen cleared

// The VESA window of the current machine's adapter. Inline, since the program's pixel loops
// take the window for every pixel and select a bank for nearly every star.
namespace detail {
struct VesaWindow {
  uint8_t* memory = nullptr;  // VideoMemory: six banks of 65,536 bytes
  uint8_t* view = nullptr;    // the bank the window shows
  uint64_t calls = 0;         // window control calls so far
  uint16_t bank = 0;
};
constexpr uint16_t kVesaBanks = 6;
// Never null: a window onto nothing while no machine is current (ShowNoWindow).
extern VesaWindow* vesaWindow;
void ShowNoWindow();
// Every call is counted; a bank past the memory is refused, as the BIOS refuses it, and the
// window stays.
inline void SetWindowBank(VesaWindow& window, uint16_t bank) {
  ++window.calls;
  if (bank >= kVesaBanks || window.memory == nullptr) return;
  window.bank = bank;
  window.view = window.memory + uint32_t{bank} * 65536;
}
}  // namespace detail

// AX=4F05h, BH=0, BL=0 (window A), DX=bank (64 KB units).
inline void VesaSetWindow(uint16_t bank) {
  detail::SetWindowBank(*detail::vesaWindow, bank);
}
// Segment A000h: the 65,536-byte window onto VideoMemory.
inline uint8_t* VideoWindow() {
  return detail::vesaWindow->view;
}

// ---- Keyboard -------------------------------------------------------------------------------
// INT 16h AH=11h: is an enhanced keystroke waiting (ZF clear)? Does not remove it.
bool BiosKeyWaiting();
// INT 16h AH=10h: removes and returns the next keystroke, AH = scan code, AL = character.
// Only called after BiosKeyWaiting() said yes; on an empty buffer it returns 0.
uint16_t BiosReadKey();

// ---- Multiplex INT 2Fh AX=1600h (Windows enhanced-mode check): the AL it leaves -----------
uint8_t WindowsEnhancedModeCheck();

// ---- DOS files --------------------------------------------------------------------------------
// Paths are DOS paths ("C:\LETTERS\MINE.TXT", "mine.txt", "..\X"), resolved inside drive C:.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;
enum class OpenMode : uint8_t { kRead, kWrite, kReadWrite };

FileHandle DosCreate(std::string_view path);  // AH=3Ch: create or empty; kNoFile on failure
// DOS error codes of the file calls.
constexpr int kDosPathNotFound = 3, kDosTooManyOpenFiles = 4, kDosAccessDenied = 5,
              kDosFileExists = 80;
// AH=5Bh: creates a file only when nothing has that name yet. Returns 0 with file open, or a
// DOS error code (kDosFileExists when the name is taken) with file kNoFile.
int DosCreateNew(std::string_view path, FileHandle& file);
FileHandle DosOpen(std::string_view path, OpenMode mode);  // AH=3Dh; kNoFile on failure
// AH=3Fh: reads up to count bytes at the file position; returns bytes read (0 at the end), or -1.
int32_t DosRead(FileHandle file, void* buffer, uint32_t count);
// AH=40h: writes count bytes at the file position, through to the host file system before it
// returns (a letter survives the program being killed); returns bytes written, or -1. A count
// of 0 ends the file at the file position, as on DOS.
int32_t DosWrite(FileHandle file, const void* buffer, uint32_t count);
bool DosSeek(FileHandle file, uint32_t position);  // AH=42h from the start; false on failure
int32_t DosFileSize(FileHandle file);               // -1 when the handle is not open
bool DosAtEnd(FileHandle file);  // end-of-file test; true for a handle that is not open
void DosClose(FileHandle file);  // AH=3Eh; closing kNoFile does nothing
// Whether the open file is the one path leads to, whatever alias, spelling or link leads there.
bool DosSameFile(FileHandle file, std::string_view path);

// ---- Directory search (AH=4Eh / 4Fh) -----------------------------------------------------------
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                  kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20;
constexpr int kDosNoMoreFiles = 18;

struct FindData {
  std::string name;       // 8.3, upper case, as DOS reports it ("README.TXT", "..", "LONGNA~1.TXT")
  uint8_t attribute = 0;  // DOS attribute byte
  uint32_t size = 0;
  uint32_t search = 0;    // the search's own handle; do not touch
};
// Returns 0 and fills found, or a DOS error code (2, 3 or 18) when nothing (more) matches.
// attributeMask follows DOS: files with hidden/system/directory bits are returned only when the
// mask has them; volume labels only for mask 08h.
int DosFindFirst(std::string_view pattern, uint8_t attributeMask, FindData& found);
int DosFindNext(FindData& found);

// ---- Process ------------------------------------------------------------------------------------
std::string DosProgramPath();                  // the program's own full path, "C:\QUILLBOX.EXE"
std::string DosGetEnv(std::string_view name);  // "" when unset
// The host folder that drive C: stands for, as the user knows it: for messages only.
std::string DosDriveFolder();
// AH=4Bh load and execute: runs the program with the command line (" " means no arguments) and
// waits until it ends. Returns its exit code, or -1 when it cannot be started.
int DosExec(std::string_view program, std::string_view commandLine);

// ---- Conventional memory (AH=48h / 49h) ----------------------------------------------------------
// Blocks of the 640 KB arena have real physical addresses: segment x 16. data is the host view.
struct DosBlock {
  uint16_t segment = 0;     // 0: no block
  uint8_t* data = nullptr;  // host pointer to physical address segment x 16
};
DosBlock DosAllocate(uint32_t bytes);  // segment 0 when there is no room
void DosFree(DosBlock block);

// ---- Program end and the exit-handler chain ---------------------------------------------------
// The run-time's ExitProc: the last installed handler runs first at program end, normal or not;
// a handler that wants the older ones to run puts the saved one back (SetExitProc) before it
// returns, as on DOS. The chain is run until ExitProc is null.
using ExitProc = void (*)();
ExitProc GetExitProc();
void SetExitProc(ExitProc handler);
// Ends the program with an exit code (DOS AH=4Ch after the exit chain). Never returns.
[[noreturn]] void DosExit(int code);

// ---- Console (the run-time's text output; shown in text mode and echoed to stdout headless) ----
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
// A line the user must see even without the window: on the console and on the host's stderr.
void ConsoleWarnLine(std::string_view text);
void ConsoleClear();

// ---- Random numbers ---------------------------------------------------------------------------
void RandomizeFromClock();     // seed from the time of day (or the machine's --seed)
uint32_t Random(uint32_t n);   // uniform integer 0 .. n-1; 0 when n is 0

}  // namespace pc
