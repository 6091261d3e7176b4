// The resources the shell lends to the parts below it.
#include "shell/shared_resources.h"

namespace shell {

music::Device SoundDevice = music::Device::kNone;
uint8_t* PictureBuffer = nullptr;
DirectoryEntry* DirectoryList = nullptr;

}  // namespace shell
