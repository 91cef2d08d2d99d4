// The chip's lasting state: its memory as a raw image file kept in a
// shared mapping (every programmed byte reaches the file at once), and
// the lock bits and a damaged part's mark in a small text file beside it
// (FILE.meta).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace sim {

struct statemapping;

class chipstate {
 public:
  chipstate() = default;
  chipstate(const chipstate&) = delete;
  chipstate& operator=(const chipstate&) = delete;
  ~chipstate();

  // Maps path (created erased when missing) and, unless shared, locks it
  // for the run.
  // False with err when the file has another size than the chip, is a
  // link or no regular file, is in use by another run, its .meta is not
  // one, or it cannot be had.
  bool open(const std::string& path, const std::string& chip, uint32_t size, std::string& err,
            bool shared = false);
  void close();           // synced and unmapped

  uint8_t* mem() const { return mem_; }
  uint32_t size() const { return size_; }
  const std::array<bool, 3>& locks() const { return locks_; }
  void setlocks(const std::array<bool, 3>& locks);   // .meta rewritten
  bool damaged() const { return damaged_; }
  void setdamaged();                                 // .meta rewritten
  void erase();                                      // all FFh, no lock bits
  const std::string& path() const { return path_; }
  // What could not be written (.meta, the state itself); empty when all was.
  const std::string& failed() const { return failed_; }

 private:
  void writemeta();

  std::string path_;
  std::string chip_;
  std::string failed_;
  int fd_ = -1;
  uint8_t* mem_ = nullptr;
  statemapping* watched_ = nullptr;  // for a cut of the file during the run
  uint32_t size_ = 0;
  std::array<bool, 3> locks_{};
  bool damaged_ = false;
};

// A state file was cut shorter by another program while mapped: its pages
// are memory of the run's own now, and the run must stop.
bool statecut();

// $XDG_STATE_HOME/veltro/PART.bin, else $HOME/.local/state/veltro/PART.bin;
// the directory is made. Empty with err when neither variable is set.
std::string defaultstate(const std::string& part, std::string& err);

}  // namespace sim
