// The chip's lasting state: its memory as a raw image file kept in a
// shared mapping (every programmed byte reaches the file at once), and
// the lock bits and a damaged part's mark in a small text file beside it
// (FILE.meta).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace sim {

class chipstate {
 public:
  chipstate() = default;
  chipstate(const chipstate&) = delete;
  chipstate& operator=(const chipstate&) = delete;
  ~chipstate();

  // Maps path (created erased when missing). False with err when the file
  // has another size than the chip or cannot be had.
  bool open(const std::string& path, const std::string& chip, uint32_t size, std::string& err);
  void close();           // synced and unmapped

  uint8_t* mem() const { return mem_; }
  uint32_t size() const { return size_; }
  const std::array<bool, 3>& locks() const { return locks_; }
  void setlocks(const std::array<bool, 3>& locks);   // .meta rewritten
  bool damaged() const { return damaged_; }
  void setdamaged();                                 // .meta rewritten
  void erase();                                      // all FFh, no lock bits
  const std::string& path() const { return path_; }

 private:
  void writemeta();

  std::string path_;
  std::string chip_;
  uint8_t* mem_ = nullptr;
  uint32_t size_ = 0;
  std::array<bool, 3> locks_{};
  bool damaged_ = false;
};

// $XDG_STATE_HOME/veltro/PART.bin, else $HOME/.local/state/veltro/PART.bin;
// the directory is made. Empty with err when neither variable is set.
std::string defaultstate(const std::string& part, std::string& err);

}  // namespace sim
