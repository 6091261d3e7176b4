// The DOS services of pc.h, answered by the current machine's DOS.
#include "platform/dos/dos.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {
// Looks the machine up again on each call instead of keeping a reference, so a handle or block
// goes to whichever machine's DOS is current at that moment.
platform::Dos& TheDos() {
  return platform::CurrentMachine().dos();
}
}  // namespace

FileHandle DosCreate(std::string_view path) {
  return TheDos().Create(path);
}
int DosCreateNew(std::string_view path, FileHandle& file) {
  return TheDos().CreateNew(path, file);
}
FileHandle DosOpen(std::string_view path, OpenMode mode) {
  return TheDos().Open(path, mode);
}
int32_t DosRead(FileHandle file, void* buffer, uint32_t count) {
  return TheDos().Read(file, buffer, count);
}
int32_t DosWrite(FileHandle file, const void* buffer, uint32_t count) {
  return TheDos().Write(file, buffer, count);
}
bool DosSeek(FileHandle file, uint32_t position) {
  return TheDos().Seek(file, position);
}
int32_t DosFileSize(FileHandle file) {
  return TheDos().FileSize(file);
}
bool DosAtEnd(FileHandle file) {
  return TheDos().AtEnd(file);
}
void DosClose(FileHandle file) {
  TheDos().Close(file);
}
bool DosSameFile(FileHandle file, std::string_view path) {
  return TheDos().SameFile(file, path);
}

int DosFindFirst(std::string_view pattern, uint8_t attributeMask, FindData& found) {
  return TheDos().FindFirst(pattern, attributeMask, found);
}
// Gets nothing but found, so pass on the record that DosFindFirst filled.
int DosFindNext(FindData& found) {
  return TheDos().FindNext(found);
}

std::string DosProgramPath() {
  return TheDos().ProgramPath();
}
// A host path, unlike the DOS paths the file services take.
std::string DosDriveFolder() {
  return TheDos().root().string();
}
std::string DosGetEnv(std::string_view name) {
  return TheDos().GetEnv(name);
}
int DosExec(std::string_view program, std::string_view commandLine) {
  return TheDos().Exec(program, commandLine);
}

DosBlock DosAllocate(uint32_t bytes) {
  return TheDos().Allocate(bytes);
}
// Takes the block by value: the caller's copy is unchanged and must not be used afterwards.
void DosFree(DosBlock block) {
  TheDos().Free(block);
}

ExitProc GetExitProc() {
  return TheDos().exitProc();
}
// Does not hand back the handler in place; to chain to it, read GetExitProc first.
void SetExitProc(ExitProc handler) {
  TheDos().setExitProc(handler);
}
// Never returns: the exception unwinds the stack, running destructors, until something catches
// ProgramExit. A catch-all on the way that does not rethrow would swallow the exit.
void DosExit(int code) {
  throw platform::ProgramExit{code};
}

}  // namespace pc
