// The programmer's process-wide state back to its start value, as a fresh
// process has it: the edition's one aggregate by one assignment, and the
// file format option of loadfile. The buffers' contents are the test's
// business (fillbuffers); the EPROM work area stays reserved.
#pragma once
#include "app/state.h"
#include "loadfile/loadfile.h"

inline void resetstate() {
  state = programstate{};
  lf::resetformat();
}
