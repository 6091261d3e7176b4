// A stand-in for the cell operations of the screen layer that records each call as text, so a
// test can see which cells the key interpreter touched and in what order.
#pragma once

#include <string>
#include <vector>

std::vector<std::string>& RecordedCalls();
