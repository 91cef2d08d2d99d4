// The keys every edition's run reads alike between its steps: ESC
// waiting, the end of all keys, and the key that holds or ends a listing.
#pragma once
#include <cstdint>

namespace pc {

// A key waits and it is ESC; any other waiting key is taken and dropped.
bool escwaiting();
// A wait that only a key ends, begun at since on the machine's clock: true
// once standard input has ended, so nobody can press a key any more, and
// the wait has lasted a second.
bool nokeycomes(uint64_t since);
// While differences are listed: a waiting key holds the listing until the
// next one; ESC shows "Break" and ends it. True to go on.
bool listingkey();

}  // namespace pc
