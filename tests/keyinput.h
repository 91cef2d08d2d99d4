// Keys for in-process tests: standard input replaced by a pipe that holds
// the keys and then ends (the keyboard reads the end as ESC).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/keyboard.h"

class keyinput {
 public:
  explicit keyinput(const std::string& keys) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], keys.data(), keys.size()), ssize_t(keys.size()));
    ::close(fds[1]);
    saved_ = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    pc::kbdinit();
  }
  ~keyinput() {
    ::dup2(saved_, 0);
    ::close(saved_);
    pc::kbdinit();
  }
  keyinput(const keyinput&) = delete;
  keyinput& operator=(const keyinput&) = delete;

 private:
  int saved_ = -1;
};
