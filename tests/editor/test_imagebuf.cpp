// The image buffer: undo and redo without limit, a fill, a pad and a trim
// as one step each, the saved state and the changed bytes.
#include <gtest/gtest.h>

#include "editor/imagebuf.h"

using ed::imagebuf;

namespace {

std::vector<uint8_t> seq(std::size_t n) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

}  // namespace

TEST(Imagebuf, EveryStepUndoesAndRedoesInOrder) {
  imagebuf b;
  b.load(seq(64));
  const auto original = b.bytes();
  b.set(3, 0xAA);
  b.fill(10, 19, 0xFF);
  b.resize(100);   // pad
  b.resize(40);    // trim
  b.set(0, 0x55);
  const auto last = b.bytes();
  ASSERT_EQ(b.size(), 40u);
  EXPECT_EQ(b.undo(), 0);
  EXPECT_EQ(b.size(), 40u);
  EXPECT_EQ(b.undo(), 40);   // the trim back: 100 bytes, the pad's FFh
  EXPECT_EQ(b.size(), 100u);
  EXPECT_EQ(b.at(99), 0xFF);
  EXPECT_EQ(b.at(70), 0xFF);
  EXPECT_EQ(b.at(50), 50);
  EXPECT_EQ(b.undo(), 64);   // the pad back
  EXPECT_EQ(b.size(), 64u);
  EXPECT_EQ(b.undo(), 10);
  EXPECT_EQ(b.at(15), 15);
  EXPECT_EQ(b.undo(), 3);
  EXPECT_EQ(b.bytes(), original);
  EXPECT_FALSE(b.modified());
  EXPECT_EQ(b.undo(), -1);
  for (int i = 0; i < 5; ++i) EXPECT_GE(b.redo(), 0);
  EXPECT_EQ(b.redo(), -1);
  EXPECT_EQ(b.bytes(), last);
}

TEST(Imagebuf, ANewChangeAfterUndoDropsTheRedoSteps) {
  imagebuf b;
  b.load(seq(16));
  b.set(1, 0x11);
  b.set(2, 0x22);
  b.undo();
  b.set(5, 0x55);
  EXPECT_EQ(b.redo(), -1);
  EXPECT_EQ(b.at(2), 2);
  EXPECT_EQ(b.at(5), 0x55);
}

TEST(Imagebuf, SecondNibbleAmendsTheFirstsStep) {
  imagebuf b;
  b.load(seq(16));
  b.set(4, 0x74);
  b.set(4, 0x7A, true);
  b.set(5, 0x15, true);  // another byte: a step of its own
  EXPECT_EQ(b.undo(), 5);
  EXPECT_EQ(b.undo(), 4);
  EXPECT_EQ(b.at(4), 4);
  EXPECT_EQ(b.undo(), -1);
}

TEST(Imagebuf, SavedStateAndChangedBytes) {
  imagebuf b;
  b.load(seq(32));
  b.set(7, 0x99);
  EXPECT_TRUE(b.modified());
  EXPECT_TRUE(b.changed(7));
  EXPECT_FALSE(b.changed(6));
  b.marksaved();
  EXPECT_FALSE(b.modified());
  EXPECT_FALSE(b.changed(7));
  b.undo();  // back before the save: modified, byte 7 differs from the file
  EXPECT_TRUE(b.modified());
  EXPECT_TRUE(b.changed(7));
  b.redo();
  EXPECT_FALSE(b.modified());
  b.undo();
  b.set(8, 0);  // the saved state can no longer come back by redo
  EXPECT_TRUE(b.modified());
  EXPECT_EQ(b.redo(), -1);
  b.resize(40);
  EXPECT_TRUE(b.changed(35));  // beyond the saved length
  b.markunsaved();
  b.undo();
  b.undo();
  EXPECT_TRUE(b.modified());   // a new file is modified until written
}

TEST(Imagebuf, SumEndOfDataAndPadWithLastByte) {
  imagebuf b;
  b.load({0x01, 0x02, 0xFF, 0x03, 0xFF, 0xFF});
  EXPECT_EQ(b.sum(), static_cast<uint8_t>(6 + 3 * 0xFF));
  EXPECT_EQ(b.endofdata(), 3);
  b.padset(10, 0x42);
  EXPECT_EQ(b.size(), 10u);
  EXPECT_EQ(b.at(8), 0xFF);
  EXPECT_EQ(b.at(9), 0x42);
  EXPECT_EQ(b.undo(), 6);
  EXPECT_EQ(b.size(), 6u);
  b.fill(0, 5, 0xFF);
  EXPECT_EQ(b.endofdata(), -1);
  imagebuf empty;
  empty.load({});
  EXPECT_EQ(empty.endofdata(), -1);
  EXPECT_EQ(empty.sum(), 0);
}
