// The program as a whole, and its phases: the text-mode questions, the switch to graphics with
// the long-lived resources, the main menu and the shutdown.
#pragma once

#include <string_view>

namespace shell {

// The module initialisations in order, then the main body. Returns when the program ends.
void QuillboxProgram();

// Windows check, sound question and device set-up, "Press spazzz", the star tables. False when
// the program ends here (the Windows dialogue).
bool RunTextPhase();
// Graphics mode, heap blocks, resource file, default font and song, fixed palette entries. False
// when the default song could not be loaded and the program has ended its graphics part.
bool RunGraphicsPhase();
// The main menu until "Exit program".
void RunMainMenu();
// Fades and stops the music, gives the resources back, text mode and the closing banner.
void ShutDown();

// Polls keys (one PollKey per pass, letting machine time run) until the character of one is in
// accepted; returns that character.
char WaitForCharacter(std::string_view accepted);

}  // namespace shell
