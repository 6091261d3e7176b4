// The menu tools.
#pragma once

namespace tools {

void ChooseCharset();  // "Change Charset"
void ChooseMusic();    // "Change Music"
void RunDosShell();    // "DOS-Shell"

}  // namespace tools
