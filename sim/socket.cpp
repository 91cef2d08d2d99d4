// The boards' shared socket steps.
#include "sim/socket.h"

#include "sim/clock.h"

namespace sim {

// Ids run on from the returned one and the span needs at least one entry; a plugged chip takes the
// lines before its pins are traced.
int declaresignals(vcdtrace& t, const std::string& scope, std::span<const signaldecl> sigs) {
  const int first = t.add(scope, sigs[0].name, sigs[0].width);
  for (size_t i = 1; i < sigs.size(); ++i) t.add(scope, sigs[i].name, sigs[i].width);
  return first;
}

void plugin(chip& c, const socketlines& l, vcdtrace* t, const std::string& scope) {
  c.update(l, clock::now());
  if (!t) return;
  c.tracewith(*t, scope + "_socket");
  c.trace(*t, clock::now());
}

}  // namespace sim
