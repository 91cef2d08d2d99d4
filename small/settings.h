// The run settings of the small edition, filled once from the command
// line, the parser with its usage screen, and the return codes.
#pragma once
#include <cstdint>

namespace kandip {

struct runsettings {
  int16_t doerase = 0;
  int16_t dowrite = 0;
  int16_t dolock1 = 0;
  int16_t dolock2 = 0;
  int16_t doread = 0;
  int16_t docompare = 0;
  int16_t dosignature = 0;
  int16_t hwtest = 0;
  int16_t forceall = 0;
  int16_t repeats = 0;
  uint16_t devicesize = 2048;
  int16_t portnumber = 0;
  uint16_t portbase = 0;
  char filename[80] = {};
};

extern runsettings& rs;

enum : int { rcok = 0, rcusage = 1, rcesc = 2, rcfail = 3, rccompare = 5 };

// One pass over the arguments (argv[1] on); any error shows the usage
// screen and ends with code 1.
void parsecommandline(int argc, char** argv);
[[noreturn]] void usagescreen();
// The screen's text; for --help without the bell (the key prompt is the
// screen's own).
void usagetext(bool help);
void partlist();               // --list: name, switch, size, programming voltage

}  // namespace kandip
