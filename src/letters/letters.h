// The three letter screens of the main menu.
#pragma once

namespace letters {

void ComposeLetter();  // "Make a letter"
void ReadLetter();     // "Read a letter"
void AppendLetter();   // "Append to a letter"

}  // namespace letters
