// The PC speaker: a tone on and off. Durations are the caller's delays.
#pragma once

namespace pc {

void sound(unsigned hz);
void nosound();

}  // namespace pc
