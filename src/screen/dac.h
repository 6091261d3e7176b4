// The VGA colour look-up table, programmed through ports 3C7h, 3C8h and 3C9h.
#pragma once

#include <cstdint>

namespace screen {

void SetDacWriteIndex(uint8_t index);  // the next WriteDac values go to entry index
void WriteDac(uint8_t value);          // next component (red, green, blue) of the write entry
void SetDacReadIndex(uint8_t index);   // the next ReadDac values come from entry index
uint8_t ReadDac();                     // next component of the read entry, 0-63

}  // namespace screen
