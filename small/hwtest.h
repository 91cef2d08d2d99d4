// The /T hardware test of the small board.
#pragma once

namespace kandip {

void hwtest();

}  // namespace kandip
