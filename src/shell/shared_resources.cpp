// The resources the shell lends to the parts below it.
#include "shell/shared_resources.h"

namespace shell {

uint8_t SoundDevice = 0;
uint8_t* PictureBuffer = nullptr;
DirectoryEntry* DirectoryList = nullptr;

}  // namespace shell
