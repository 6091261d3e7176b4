// Placeholder until the DOS layer lands: nothing can be opened.
#include "platform/dos.h"

namespace platform {

struct Dos::OpenFile {};
struct Dos::Search {};

Dos::Dos(const MachineConfig& config, uint8_t* conventionalMemory)
    : root_(config.driveC), memory_(conventionalMemory) {}
Dos::~Dos() = default;
pc::FileHandle Dos::Create(std::string_view) { return pc::kNoFile; }
pc::FileHandle Dos::Open(std::string_view, pc::OpenMode) { return pc::kNoFile; }
int32_t Dos::Read(pc::FileHandle, void*, uint32_t) { return -1; }
int32_t Dos::Write(pc::FileHandle, const void*, uint32_t) { return -1; }
bool Dos::Seek(pc::FileHandle, uint32_t) { return false; }
int32_t Dos::FileSize(pc::FileHandle) { return -1; }
bool Dos::AtEnd(pc::FileHandle) { return true; }
void Dos::Close(pc::FileHandle) {}
int Dos::FindFirst(std::string_view, uint8_t, pc::FindData&) { return pc::kDosNoMoreFiles; }
int Dos::FindNext(pc::FindData&) { return pc::kDosNoMoreFiles; }
std::filesystem::path Dos::Resolve(std::string_view) const { return {}; }
std::string Dos::GetEnv(std::string_view) const { return {}; }
int Dos::Exec(std::string_view, std::string_view) { return -1; }
pc::DosBlock Dos::Allocate(uint32_t) { return {}; }
void Dos::Free(pc::DosBlock) {}
void Dos::RunExitChain() {
  while (exitProc_ != nullptr) {
    pc::ExitProc next = exitProc_;
    exitProc_ = nullptr;
    next();
  }
}

}  // namespace platform
