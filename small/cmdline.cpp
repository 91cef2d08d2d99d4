// The small edition's command line: an optional file name and switches,
// each its own argument, and the usage screen that every error shows.
#include <cctype>
#include <cstring>
#include <string>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/switchnumber.h"
#include "small/settings.h"

namespace kandip {


namespace {

// The usage screen for an argument refused, with the reason on standard
// error first.
[[noreturn]] void refuse(const std::string& why) {
  pc::reasonline(why);
  pc::resultreason(why);
  usagescreen();
}

[[noreturn]] void refuse(const char* arg, const char* why) {
  refuse("'" + std::string(arg) + "': " + why);
}

void takeswitch(const char* arg) {
  int16_t n = arg[1] ? pc::switchnumber(arg + 2) : 0;
  if (n < 0) refuse(arg, "negative number");
  switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
    case '1':
      rs.devicesize = 1024;
      pc::outputs("Lenght set to 1024\n");
      break;
    case 'A':
      if (n <= 1) refuse(arg, "at least 2 programming cycles");
      rs.repeats = static_cast<int16_t>(n - 1);
      break;
    case 'C': rs.docompare = 1; break;
    case 'E': rs.doerase = 1; break;
    case 'F': rs.forceall = 1; break;
    case 'P':
      if (n < 1 || n > 4) refuse(arg, "the port is LPT1 to LPT4 (/P1 to /P4)");
      rs.portbase = pc::biosword(static_cast<uint16_t>(0x08 + 2 * (n - 1)));
      rs.portnumber = n;
      break;
    case 'R': rs.doread = 1; break;
    case 'S': rs.dosignature = 1; break;
    case 'T': rs.hwtest = 1; break;
    case 'W':
      if (n == 0) rs.dowrite = 1;
      else if (n == 1) rs.dolock1 = 1;
      else if (n == 2) rs.dolock2 = 1;
      else refuse(arg, "lock bits are /W1 and /W2");
      break;
    case '?': usagescreen();
    default: refuse(arg, "unknown switch");
  }
}

}  // namespace

// An argument that starts with "/" and holds another "/" is an absolute
// path, a file name. A name that does not fit the 80-character buffer is
// refused, never cut: a cut name would open, or overwrite, another file.
void parsecommandline(int argc, char** argv) {
  if (argc < 2) usagescreen();
  bool havename = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    bool path = arg[0] == '/' && std::strchr(arg + 1, '/');
    if ((arg[0] == '/' || arg[0] == '-') && !path) {
      takeswitch(arg);
      continue;
    }
    size_t len = std::strlen(arg);
    if (havename) refuse(arg, "a second file name");
    if (len >= sizeof rs.filename)
      refuse("name of " + std::to_string(len) + " characters; at most " +
             std::to_string(sizeof rs.filename - 1));
    std::memcpy(rs.filename, arg, len + 1);
    havename = true;
  }
}

void usagetext(bool help) {
  pc::outputs("\nKandip Programmer V ");
  pc::outputs("1.5 ");
  pc::outputs("\nKandip programmer team ");
  pc::outputs("Oct 31 1995");
  pc::outputs("   ");
  pc::outputs("18:58:19");
  pc::outputs(help ? "\nCommand line:\n" : "\n\aCommand line:\n");
  pc::outputs("KANDIP [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/S]\n");
  pc::outputs("                  [/Pn] [/1] [/An] [/F] [/T]\n");
  pc::outputs("/E....Erase\n");
  pc::outputs("/W....Write\n");
  pc::outputs("/R....Read\n");
  pc::outputs("/C....Compare\n");
  pc::outputs("/W1...Write memory lock bit 1\n");
  pc::outputs("/W2...Write memory lock bit 2\n");
  pc::outputs("/S....read Signature\n");
  pc::outputs("/Pn...LPT Port 1\xF3n\xF3" "4 (default connected)\n");
  pc::outputs("/1    force 1kB processor\n");
  pc::outputs("/An...repeAt if compare error 1\xF3n\xF3" "10 (default 0)\n");
  pc::outputs("/F....Force all range\n");
  pc::outputs("/T....Test HW\n");
}

// The two parts, as --sim-chip names them; the 2051 is the default.
void partlist() {
  pc::outputs("AT89C2051 - 2048 12V\n");
  pc::outputs("AT89C1051 /1 1024 12V\n");
  pc::conflush();
}

void usagescreen() {
  usagetext(false);
  pc::outputs("                                                           Press any key...\n");
  pc::conflush();
  pc::getch();
  pc::progexit(rcusage);
}

}  // namespace kandip
