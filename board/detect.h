// Finding the board: the port search from LPT4 down to LPT1, the
// loop-back presence test, the port line, the first port state, the
// hardware check; and the /H hardware test.
#pragma once

int boardcheck();
void portsearch();               // /P already chosen, or the search
void portline();                 // the port line, and the not-found stop
void portinit();
void hwcheck();                  // boardcheck with its HW error stop
void hwtest();
