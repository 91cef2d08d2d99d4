// The text console as DOS gave it: text at the cursor in 16 colours plus
// blink, clear screen, cursor shape, and standard output beside it.
// Texts are code page 437 bytes; the console shows them as UTF-8.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace pc {

// Colour attributes: the 16 text-mode colours, 0x80 the blink bit.
enum : int {
  black = 0, blue, green, cyan, red, magenta, brown, lightgray,
  darkgray, lightblue, lightgreen, lightcyan, lightred, lightmagenta,
  yellow, white, blink = 0x80
};

void coninit();                 // detect the terminal; called once at start-up
// The program's choice after coninit: no escape sequences under NO_COLOR,
// TERM=dumb or batch; progress lines held back when the output is no
// terminal (only the last of a pass is written) and dropped in batch.
void constyle(bool batch);
void conrestore();              // colours off, cursor shown, output flushed
void textattr(int attr);        // foreground colour (0-15) plus blink bit
int textattrnow();              // the attribute last set
void cputs(const char* s);      // console text in the current colour
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void outputs(const char* s);    // standard output, no colour
int outprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void clrscr();
void clreol();                 // the rest of the line blank (nothing when redirected)
void hidecursor();
void normalcursor();
void setblink(bool on);         // video BIOS 1003h: attribute bit 7 blinks
void conpush();                 // write what the output takes now, never wait
void conflush();                // write it all, waiting for the reader
// A message on standard error, after the console's text, never lost to a
// terminal that is catching up.
int errprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void conresumed();              // after SIGCONT: the output non-blocking again
bool conisterminal();

}  // namespace pc
