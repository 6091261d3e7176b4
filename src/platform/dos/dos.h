// The DOS of the emulated PC: drive C: on a host folder, directory search, the environment,
// running programs, conventional-memory blocks and the exit-handler chain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/write_protection.h"
#include "platform/machine/machine_config.h"
#include "platform/pc.h"

namespace platform {

class DriveLayers;

// Thrown by pc::DosExit and caught by the host, which then runs the exit chain.
struct ProgramExit {
  int code = 0;
};

class Dos {
 public:
  // conventionalMemory: the machine's 640 KB, where DosAllocate places its blocks.
  Dos(const MachineConfig& config, uint8_t* conventionalMemory);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Files (see pc.h for the meaning of each call).
  pc::FileHandle Create(std::string_view path);
  int CreateNew(std::string_view path, pc::FileHandle& file);
  pc::FileHandle Open(std::string_view path, pc::OpenMode mode);
  int32_t Read(pc::FileHandle file, void* buffer, uint32_t count);
  int32_t Write(pc::FileHandle file, const void* buffer, uint32_t count);
  bool Seek(pc::FileHandle file, uint32_t position);
  int32_t FileSize(pc::FileHandle file);
  bool AtEnd(pc::FileHandle file);
  void Close(pc::FileHandle file);
  bool SameFile(pc::FileHandle file, std::string_view path) const;
  // The files no open for writing reaches (access denied): read-only ones and the shipped files
  // of the drive's root; more (a read-only overlay) can be added.
  WriteProtection& writeProtection() { return writeProtection_; }

  int FindFirst(std::string_view pattern, uint8_t attributeMask, pc::FindData& found);
  int FindNext(pc::FindData& found);

  // The host path a DOS path names (in the user's folder, or in the shipped folder beneath it),
  // or empty when it would leave the drive or is malformed. The last component need not exist
  // (a file about to be created).
  std::filesystem::path Resolve(std::string_view dosPath) const;

  std::string ProgramPath() const { return "C:\\QUILLBOX.EXE"; }
  // The host folder mounted as C:.
  const std::filesystem::path& root() const;
  std::string GetEnv(std::string_view name) const;
  // Runs a host program for DOS AH=4Bh. The runner may be replaced (the window's terminal).
  int Exec(std::string_view program, std::string_view commandLine);
  using ExecRunner = int (*)(const std::string& hostProgram, const std::vector<std::string>& args);
  void SetExecRunner(ExecRunner runner) { execRunner_ = runner; }

  pc::DosBlock Allocate(uint32_t bytes);
  void Free(pc::DosBlock block);

  // How many times the program has changed a file of the drive (created, written or ended one):
  // a host that keeps the drive elsewhere (the browser's storage) saves it when this moves.
  uint64_t changes() const { return changes_; }

  pc::ExitProc exitProc() const { return exitProc_; }
  void setExitProc(pc::ExitProc handler) { exitProc_ = handler; }
  // Runs the exit chain as the DOS run-time does: while ExitProc is set, take it, clear it, call
  // it.
  void RunExitChain();

 private:
  struct OpenFile;
  struct Search;
  // Create and CreateNew: how is O_TRUNC or O_EXCL; returns 0 or a DOS error code.
  int CreateFile(std::string_view path, int how, pc::FileHandle& file);
  pc::FileHandle AddHandle(int fd);
  std::unique_ptr<DriveLayers> layers_;
  WriteProtection writeProtection_;
  std::map<std::string, std::string> env_;
  uint8_t* memory_;
  std::vector<std::pair<uint32_t, uint32_t>> blocks_;  // (first paragraph, paragraphs), sorted
  std::map<int, std::unique_ptr<OpenFile>> files_;
  std::map<uint32_t, std::unique_ptr<Search>> searches_;
  uint32_t nextSearch_ = 1;
  pc::ExitProc exitProc_ = nullptr;
  ExecRunner execRunner_ = nullptr;
  uint64_t changes_ = 0;
};

}  // namespace platform
