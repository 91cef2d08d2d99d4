// The command line: one pass over the DOS-style arguments into the run
// settings, and the two usage screens every command-line error shows.
#include <cctype>
#include <cstring>
#include <string>

#include "app/cmdline.h"

#include "app/edition.h"
#include "app/settings.h"
#include "board/timing.h"
#include "catalog/catalog.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/outcome.h"
#include "platform/progexit.h"
#include "platform/switchnumber.h"

namespace {

// The microcontroller rows (first screen) or the EPROM rows (the EPROM
// edition's second screen) of this edition's /D table.
void devicelines(bool eproms) {
  int count;
  const devicerow* rows = catalogrows(count);
  for (int i = 0; i < count; i++) {
    // A row is listed when either mask, `editions` or `shortonly`, has this edition's bit;
    // partlist() applies the same test.
    if (!((rows[i].editions | rows[i].shortonly) & thisedition)) continue;
    if (iseprom(rows[i].fam) != eproms) continue;
    char line[64];
    usageline(rows[i], thisedition, line, sizeof line);
    pc::outprintf("%s\n", line);
  }
}

void firstscreen(bool help) {
  pc::outprintf("Veltro Programmer  V %s \n", version);
  pc::outprintf("Veltro programmer team %s   %s\n", builddate, buildtime);
  // The bell marks a screen caused by an error; text asked for with --help stays silent.
  pc::outputs(help ? "Command line:\n" : "\aCommand line:\n");
  pc::outputs("VELTRO [filename] [/E] [/W] [/R] [/C] [/W1] [/W2] [/W3] [/S]\n");
  pc::outputs("                  [/Pn] [/Dn] [/An] [/F] [/H] [/Q] [/N] [/U]...\n");
  pc::outputs("/E....Erase\n");
  pc::outputs("/W....Write\n");
  pc::outputs("/R....Read\n");
  pc::outputs("/C....Compare\n");
  pc::outputs("/W1...Write memory lock bit 1\n");
  pc::outputs("/W2...Write memory lock bit 2\n");
  if constexpr (epromedition)
    pc::outputs("/W3...Write memory lock bit 3\n");
  else
    pc::outputs("/W3...Write memory lock bit 3 (for AT89C51 and above)\n");
  pc::outputs("/S....read Signature\n");
  pc::outputs("/Dn...Device:\n");
  devicelines(false);
  // Help output ends here because the prompt below is followed by a pc::getch() only in
  // usagescreen().
  if (help) return;
  if constexpr (epromedition)
    pc::outputs("                                                Press 2 for special options...\n");
  else
    pc::outputs("                                            Press space for extra options...\n");
}

// The EPROM edition's special options: the EPROM rows and the pulse
// parameters as they stand after the switches read so far.
void epromscreen(bool help) {
  // The literal is split before the 4 because a hex escape takes every hex digit that follows:
  // unsplit, \xF3 and 4 would be read as the single escape \xF34.
  pc::outputs("/Pn...LPT Port 1\xF3n\xF3" "4 (default connected)\n");
  pc::outputs("/An...repeAt if compare error 1\xF3n\xF3" "10 (default 0)\n");
  pc::outputs("/F....Force all range\n");
  pc::outputs("/Gn...Generate data n=1..test  n=2 or n=0..>00<\n");
  pc::outputs("/M ...generate checksuM\n");
  pc::outputs("/Q....Quiet\n");
  pc::outputs("/Tn...Time constant for communication\n");
  pc::outputs("/N....No check IO type\n");
  pc::outputs("/U....Overwrite without asking\n");
  pc::outputs("/H....Test HW\n");
  pc::outputs("/Dn...Device:\n");
  devicelines(true);
  pc::outputs("/E....test Erased (for eprom)\n");
  // The value is held in tenths of a millisecond, so the default 10 prints as 1.0 ms and /X25 as
  // 2.5 ms.
  pc::outprintf("/Xn...first pulse lenght [0.1 ms] (%d.%d ms)\n", rs.pulselength / 10,
                rs.pulselength % 10);
  pc::outprintf("/Yn...max number of pulses [-] (%d)\n", rs.maxpulses);
  pc::outprintf("/Zn...multiply constant for last pulse [-] (%d)\n", rs.lastpulsefactor);
  if (!help)
    pc::outputs("                                                              Press key...\n");
}

void secondscreen(bool help) {
  if constexpr (epromedition) {
    epromscreen(help);
    return;
  }
  pc::outputs("Extra options\n\n");
  pc::outputs("/Pn...LPT Port 1\xF3n\xF3" "4 (default connected port)\n");
  pc::outputs("/An...repeAt if compare error; 1\xF3n\xF3" "10 (default 0)\n");
  pc::outputs("/F....Force all range of memory\n");
  pc::outputs("/Gn...Generate data n=1..test  n=2 or n=0..>00<\n");
  pc::outputs("/M ...generate checksuM (last byte of memory)\n");
  pc::outputs("/Q....Quiet (no sound)\n");
  pc::outputs("/Tn...Time constant for communication\n");
  pc::outputs("/O....OE=LOW while Ucc up\n");
  pc::outputs("/N....No check IO type and Windows\n");
  pc::outputs("/L....Append file without prompting\n");
  pc::outputs("/Ln...No wait for insert IC (1-start, 2-end)\n");
  pc::outputs("/L3...Do not test programmable\n");
  pc::outputs("/U....Overwrite file without asking\n");
  pc::outputs("/H....Test HW\n");
  pc::outputs("\nReturn code = 0 if OK.\n\n");
  if (!help)
    pc::outputs("                                                              Press key...\n");
}

// The usage screen for an argument refused, with the reason on standard
// error first.
[[noreturn]] void refuse(const std::string& why) {
  // The reason has to be written and recorded first, since usagescreen() ends the program and
  // never comes back.
  pc::reasonline(why);
  pc::resultreason(why);
  usagescreen();
}

[[noreturn]] void refuse(const char* arg, const char* why) {
  refuse("'" + std::string(arg) + "': " + why);
}

// One switch: "/" or "-", the letter, its number.
void takeswitch(const char* arg) {
  // A bare "/" or "-" has no letter, and arg + 2 would then point past the terminator. The number
  // is taken as 0 and the switch below refuses the argument as unknown.
  int16_t n = arg[1] ? pc::switchnumber(arg + 2) : 0;
  // This holds for every letter, even those that ignore their number, so the cases below can rely
  // on n being 0 or more.
  if (n < 0) refuse(arg, "negative number");
  // The cast keeps bytes above 7Fh from reaching toupper() as negative values, for which it is
  // undefined. Lower-case letters work like capitals.
  switch (std::toupper(static_cast<unsigned char>(arg[1]))) {
    case 'E': rs.doerase = 1; break;
    case 'W':
      // /W and /W0 ask for the data to be written. /W1 to /W3 set only their lock flag, so writing
      // data and locking it takes both, as in /W /W1.
      if (n == 0) rs.dowrite = 1;
      else if (n == 1) rs.dolock1 = 1;
      else if (n == 2) rs.dolock2 = 1;
      else if (n == 3) rs.dolock3 = 1;
      else refuse(arg, "lock bits are /W1, /W2 and /W3");
      break;
    case 'R': rs.doread = 1; break;
    case 'C': rs.docompare = 1; break;
    case 'S': rs.dosignature = 1; break;
    case 'D': {
      // The number is looked up within this edition. When /D is given more than once, selectrow()
      // runs for each and the last one stands.
      const devicerow* row = findrow(n, thisedition);
      if (!row) refuse(arg, "no such device in this edition");
      selectrow(*row);
      break;
    }
    case 'P':
      if (n < 1 || n > 4) refuse(arg, "the port is LPT1 to LPT4 (/P1 to /P4)");
      // The BIOS keeps the printer port addresses as consecutive 16-bit words from 08h: /P1 reads
      // 08h, /P2 reads 0Ah, /P4 reads 0Eh. The range check above keeps the read inside those four
      // words.
      rs.portbase = pc::biosword(static_cast<uint16_t>(0x08 + 2 * (n - 1)));
      rs.portnumber = n;
      break;
    case 'A':
      if (n < 2) refuse(arg, "at least 2 programming cycles");
      // The switch counts cycles in total, the setting counts the extra ones: /A3 stores 2, which
      // allows the first cycle and two repeats. Only repeatallowed() decides whether they are
      // used.
      rs.repeats = static_cast<int16_t>(n - 1);
      break;
    case 'F': rs.forceall = 1; break;
    // Zero is the setting's value when no /G was given, so /G and /G0 are stored as 2 to remain
    // distinguishable from that.
    case 'G': rs.generate = n == 0 ? 2 : n; break;
    case 'M': rs.checksum = 1; break;
    case 'Q': rs.quiet = 1; break;
    // The test is on the text and not on n, so /T0 really stores 0, while a plain /T copies the
    // calibrated constant. That needs calibrate() to have run before parsing, as startup()
    // arranges.
    case 'T': rs.commconst = arg[2] ? n : timing.timeconst; break;
    case 'O':
      if constexpr (epromedition) refuse(arg, "unknown switch");   // power-up never touches XT
      rs.xtpowerup = 0;
      break;
    case 'N': rs.checktype = 0; break;
    case 'U': rs.overwrite = 1; break;
    case 'H': rs.hwtest = 1; break;
    // Accepted by both editions; only the EPROM edition's write uses them.
    case 'X':
      if constexpr (epromedition) rs.pulselength = n;
      break;
    case 'Y':
      // /Y and /Y0 are raised to 1, so the stored maximum is at least one pulse.
      if constexpr (epromedition) rs.maxpulses = n == 0 ? 1 : n;
      break;
    case 'Z':
      if constexpr (epromedition) rs.lastpulsefactor = n;
      break;
    default: refuse(arg, "unknown switch");
  }
}

}  // namespace

// A switch is "/" or "-", a letter and its number; an argument that starts
// with "/" and holds another "/" is an absolute path, a file name. A file
// name that does not fit the 80-character buffer is refused, never cut: a
// cut name would open, or overwrite, another file.
void parsecommandline(int argc, char** argv) {
  if (argc < 2) usagescreen();
  bool havename = false;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    // "/E" has no second slash and is a switch; "/tmp/a.bin" has one and is a file name. An
    // argument that starts with "-" is a switch whatever follows, so such a file has to be named
    // as "./-a.bin".
    bool path = arg[0] == '/' && std::strchr(arg + 1, '/');
    if ((arg[0] == '/' || arg[0] == '-') && !path) {
      takeswitch(arg);
      continue;
    }
    size_t len = std::strlen(arg);
    if (havename) refuse(arg, "a second file name");
    // The limit counts the terminator: 79 characters fit the 80-byte buffer, 80 do not.
    if (len >= sizeof rs.filename)
      refuse("name of " + std::to_string(len) + " characters; at most " +
             std::to_string(sizeof rs.filename - 1));
    // The extra byte copied is the terminating zero.
    std::memcpy(rs.filename, arg, len + 1);
    havename = true;
  }
  // This waits until all arguments are read, because a later /D can still change the selected
  // part. For a 20-pin part it clears the setting wherever /D stood on the line.
  if (is20pin()) rs.xtpowerup = 0;
}

void usagescreen() {
  pc::textattr(pc::lightgray);
  pc::clrscr();
  firstscreen(false);
  // This must match the key named in the prompt at the end of firstscreen(): 2 in the EPROM
  // edition, space in the other. Any other key ends the program straight away.
  const int more = epromedition ? '2' : ' ';
  if (pc::getch() == more) {
    pc::clrscr();
    secondscreen(false);
    // The second screen stays up until a key is pressed; the exit follows at once.
    pc::getch();
  }
  pc::progexit(rcusage);
}

void takefast(int& argc, char** argv) {
  // The arguments are compacted in place, with argv[0] left alone: for "veltro --fast /E" argc
  // becomes 2 and argv[1] becomes "/E". The write index never passes the read index, so no unread
  // argument is overwritten. This has to happen before parsecommandline(), which would refuse
  // --fast as an unknown switch.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--fast") == 0)
      rs.fast = 1;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  // This restores the null pointer that C promises after the last argument. The slot exists
  // because argc can only have stayed the same or shrunk.
  argv[argc] = nullptr;
}

const char* fasthelp() {
  if constexpr (epromedition)
    return "Timing:\n"
           "  --fast              the AT89C parts and the EPROMs with their data sheets'\n"
           "                      timing instead of the original's waits: the same line\n"
           "                      sequence, each pulse exactly its length; try a run\n"
           "                      without it first\n";
  return "Timing:\n"
         "  --fast              the AT89C parts with their data sheets' timing instead of\n"
         "                      the original's waits: the same line sequence, about\n"
         "                      2.7 times faster; try a run without it first\n";
}

void usagetext() {
  firstscreen(true);
  secondscreen(true);
  // The flush comes before returning because the caller goes on to print further help through
  // stdio.
  pc::conflush();
}

// The names are the simulator's (--sim-chip), the switch the long /D
// number where this edition has it.
void partlist() {
  int count;
  const devicerow* rows = catalogrows(count);
  for (int i = 0; i < count; i++) {
    const devicerow& r = rows[i];
    // A row fully in this edition prints its long number; one matched only by `shortonly` prints
    // its short number.
    const bool full = r.editions & thisedition;
    if (!full && !(r.shortonly & thisedition)) continue;
    // This is the value for a family that no case below handles.
    const char* upp = "12V";
    switch (r.fam) {
      case family::pin20:
      case family::pin40:
        upp = r.upp5v ? "5V" : "12V";
        break;
      case family::eprom:
        // An EPROM row without the 12.5 V flag is listed as needing an outside programming supply.
        upp = r.upp125 ? "12.5V" : "external";
        break;
    }
    pc::outprintf("%s /D%d %u %s\n", r.part, full ? r.longnum : r.shortnum,
                  static_cast<unsigned>(r.size), upp);
  }
  pc::conflush();
}
