// The process-wide run settings and run state, and the repeat rule that
// both the main line and the EPROM cycle ask.
#include "app/settings.h"

bool repeatallowed() {
  return rs.doerase && rs.dowrite && rs.docompare && !rs.doread && rs.repeats > 0 &&
         run.comperror;
}
