// "DOS-Shell" in the whole program, run headless with a script as the interpreter.
#include <gtest/gtest.h>
