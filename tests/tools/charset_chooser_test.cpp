// The charset chooser's bar moves over its two columns.
#include "tools/charset_chooser.h"

#include <gtest/gtest.h>

using namespace tools;

namespace {

TEST(NextCharsetSelection, MovesInReadingOrderAndAcrossColumns) {
  const struct {
    int from;
    uint8_t scan;
    int to;
  } table[] = {
      {1, 80, 2},   {10, 80, 11},  // Highseas to King
      {11, 72, 10},                // and back
      {20, 80, 20}, {1, 72, 1},    // the ends stay
      {3, 77, 13},  {13, 75, 3},   // same row, other column
      {3, 75, 3},   {13, 77, 13},  // no further column
      {10, 77, 20}, {11, 75, 1},  {5, 1, 5},
      {5, 15, 5},   {5, 30, 5},  // Esc, Tab and letters do nothing
  };
  for (const auto& row : table)
    EXPECT_EQ(NextCharsetSelection(row.from, row.scan), row.to)
        << row.from << " scan " << int(row.scan);
}

}  // namespace
