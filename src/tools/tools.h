// The menu tools.
#pragma once

void ChooseCharset();  // "Change Charset"
void ChooseMusic();    // "Change Music"
void RunDosShell();    // "DOS-Shell"
