// The keyboard as DOS gave it: key waiting?, read with or without echo,
// push back. On a terminal keys are read raw; escape sequences of arrow and
// function keys arrive as one key (extkey), never as ESC. When standard
// input is not a terminal its bytes are the keys; at its end no key waits
// and a blocking read returns ESC.
#pragma once

namespace pc {

constexpr int esckey = 27;
constexpr int extkey = 0;       // an arrow, function or other multi-byte key

void kbdinit();                 // raw mode on a terminal; called once
void kbdrestore();              // terminal modes as they were
void kbdreraw();                // raw mode again, after the job was stopped
bool kbhit();                   // a terminal is asked at most once per ms
void kbdwaited();               // a wait passed: the next kbhit reads the clock
// As kbhit, but a key still in the terminal stays there: one that nobody
// reads here is left for the program that reads next, as DOS left it.
bool keywaiting();
// Standard input is no terminal and has ended, no key left: nobody can
// ever press one.
bool inputended();
int getch();                    // blocks; no echo
int getche();                   // blocks; echoes the key
void ungetch(int key);

}  // namespace pc
