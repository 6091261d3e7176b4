// Stand-ins until the menu tools land: each returns at once.
#include "tools/tools.h"

void ChooseCharset() {}
