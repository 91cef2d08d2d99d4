// The image being edited (at most 64 KiB: a chip's memory, so a byte's
// address never moves) with an undo history without limit. Every change
// is one step: a typed byte, a fill, a pad or a trim; undo and redo move
// through the steps. The bytes as last saved tell which ones changed.
#pragma once
#include <cstdint>
#include <vector>

namespace ed {

constexpr uint32_t maxsize = 65536;

class imagebuf {
 public:
  // A new image: history empty, the bytes are the saved state.
  void load(std::vector<uint8_t> bytes);
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  uint8_t at(uint32_t a) const { return bytes_[a]; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // One byte. With amend the step before is extended when it was the
  // same byte (the second nibble typed after the first).
  void set(uint32_t a, uint8_t v, bool amend = false);
  void fill(uint32_t from, uint32_t to, uint8_t v);   // from..to inclusive
  void resize(uint32_t n);                            // FFh added, or the tail cut
  void padset(uint32_t n, uint8_t last);              // FFh up to n, the last byte given

  // The address of the step undone or redone, or -1 when there is none.
  int64_t undo();
  int64_t redo();

  bool modified() const { return at_ != savedat_; }
  void marksaved();
  void markunsaved() { savedat_ = -1; }                 // a new file, not yet on disk
  bool changed(uint32_t a) const { return a >= saved_.size() || saved_[a] != bytes_[a]; }

  uint8_t sum() const;          // 8-bit sum of every byte
  int64_t endofdata() const;    // the last byte that is not FFh, -1 when none

 private:
  struct step {
    uint32_t at;
    std::vector<uint8_t> before, after;
    uint32_t sizebefore, sizeafter;
  };
  void push(step s);
  void apply(const step& s, bool forward);

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> saved_;
  std::vector<step> steps_;
  int64_t at_ = 0;        // steps applied
  int64_t savedat_ = 0;   // steps applied when saved; -1 when no state is
};

}  // namespace ed
