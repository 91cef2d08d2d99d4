// A procedure run with standard output captured, for the in-process board
// tests: the text it wrote and the code of the program end it raised.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/progexit.h"
#include "tests/testkit.h"

// Runs f with standard output captured; code is the program end's code, or
// -1 when f returns.
template <typename F>
std::string captured(F f, int& code) {
  pc::conflush();
  testing::internal::CaptureStdout();
  code = testkit::endcode(f);
  pc::conflush();
  return testing::internal::GetCapturedStdout();
}
