// The machine options: what takeoptions takes out of the command line,
// what it leaves for the program, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hostpc.h"
#include "platform/machine.h"

namespace {

// Outcome of one call: the result, the arguments left after the program name, and the message
// takeoptions wrote.
struct parsed {
  pc::optresult result;
  std::vector<std::string> left;
  std::string msg;
};

// Builds a command line as main would get it, with a program name first and a null at the end.
// args is taken by value so that argv can point at writable strings that live until the function
// returns. The option values themselves are not in the return value; tests read them from
// pc::host.options.
parsed take(std::vector<std::string> args) {
  args.insert(args.begin(), "veltro");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  parsed p;
  p.result = pc::takeoptions(argc, argv.data(), p.msg);
  // Taking options out lowers argc, and the shortened list must again end in null. For "--sim
  // prog.bin /E" argc falls from 4 to 3, so argv[3], which held "/E", has to be null.
  EXPECT_EQ(argv[argc], nullptr);
  // Copied into strings because the pointers die with args.
  for (int i = 1; i < argc; ++i) p.left.push_back(argv[i]);
  return p;
}

struct goodcase {
  std::vector<std::string> args;
  std::vector<std::string> left;
};

// Arguments with a slash or a single dash, and a lone "-", belong to the program and keep their
// order even with machine options between them.
TEST(MachineOptions, LongOptionsAreTakenAndTheRestStaysInOrder) {
  const std::vector<goodcase> cases = {
      {{"prog.bin", "/E", "/W"}, {"prog.bin", "/E", "/W"}},
      {{"--sim", "prog.bin", "/E"}, {"prog.bin", "/E"}},
      {{"prog.bin", "--sim-time=virtual", "/D2", "--sim-chip=AT89C2051", "/W"},
       {"prog.bin", "/D2", "/W"}},
      {{"-x", "/T", "--io=ppdev", "-"}, {"-x", "/T", "-"}},
      {{"--io=direct", "--lpt=0x378,278h", "/P1"}, {"/P1"}},
  };
  for (const auto& c : cases) {
    const parsed p = take(c.args);
    EXPECT_EQ(p.result, pc::optresult::ok) << c.args.front() << ": " << p.msg;
    EXPECT_EQ(p.left, c.left) << c.args.front();
  }
}

TEST(MachineOptions, SimulatorValuesReachItsConfiguration) {
  ASSERT_EQ(take({"--sim-chip=AT89C52", "--sim-state=/tmp/x.bin", "--sim-time=virtual",
                  "--sim-ports=empty,board", "--sim-fault=neverready",
                  "--sim-report=r.txt", "--sim-trace=t.vcd", "--sim-erased"})
                .result,
            pc::optresult::ok);
  // A reference to the shared options, not a copy: a later take changes what it shows.
  const auto& o = pc::host.options;
  // No plain --sim was given; the --sim-... options turn the simulator on by themselves.
  EXPECT_TRUE(o.sim);
  EXPECT_EQ(o.simcfg.chip, "AT89C52");
  EXPECT_EQ(o.simcfg.statefile, "/tmp/x.bin");
  EXPECT_TRUE(o.simcfg.virtualtime);
  // The place in the list is the port's index, so "empty,board" fills entries 0 and 1 in that
  // order.
  EXPECT_EQ(o.simcfg.ports[0], sim::portkind::empty);
  EXPECT_EQ(o.simcfg.ports[1], sim::portkind::board);
  EXPECT_TRUE(o.simcfg.fault.neverready);
  EXPECT_EQ(o.simcfg.reportfile, "r.txt");
  EXPECT_EQ(o.simcfg.tracefile, "t.vcd");
  EXPECT_TRUE(o.simcfg.erased);

  // Real time still means the simulator: only the clock changes, and the virtual time of the call
  // before must not remain.
  ASSERT_EQ(take({"--sim-time=real"}).result, pc::optresult::ok);
  EXPECT_TRUE(pc::host.options.sim);
  EXPECT_FALSE(pc::host.options.simcfg.virtualtime);
}

// The options live in pc::host and outlast a call. The first take leaves a chip and the erased
// flag behind, so the second one passes only if takeoptions resets them before it parses.
TEST(MachineOptions, EachCallStartsFromTheDefaults) {
  ASSERT_EQ(take({"--sim-chip=AT89C2051", "--sim-erased"}).result, pc::optresult::ok);
  ASSERT_EQ(take({"prog.bin"}).result, pc::optresult::ok);
  EXPECT_FALSE(pc::host.options.sim);
  EXPECT_TRUE(pc::host.options.simcfg.chip.empty());
  EXPECT_FALSE(pc::host.options.simcfg.erased);
  EXPECT_EQ(pc::host.options.io, pc::iomode::ppdev);
}

// --lpt without --io switches from the default ppdev to direct. An address is hexadecimal with 0x
// in front or h behind, in either case. Its place in the list picks the port: "0,0x3BC" leaves the
// first entry 0 and puts 3BCh in the second, and entries not given stay 0.
TEST(MachineOptions, LptAddressesSelectDirectIo) {
  const std::vector<std::pair<std::string, std::array<uint16_t, 4>>> cases = {
      {"--lpt=0x378", {0x378, 0, 0, 0}},
      {"--lpt=378h,0x278", {0x378, 0x278, 0, 0}},
      {"--lpt=0,0x3BC", {0, 0x3BC, 0, 0}},
      {"--lpt=0x378,0x278,3bch,0XE800", {0x378, 0x278, 0x3BC, 0xE800}},
  };
  for (const auto& [arg, bases] : cases) {
    ASSERT_EQ(take({arg}).result, pc::optresult::ok) << arg;
    EXPECT_EQ(pc::host.options.io, pc::iomode::direct) << arg;
    EXPECT_EQ(pc::host.options.lpt, bases) << arg;
  }
}

TEST(MachineOptions, HelpAndVersion) {
  // The option is taken out even when the result is help, so only "/E" is left.
  parsed p = take({"/E", "--help"});
  EXPECT_EQ(p.result, pc::optresult::help);
  EXPECT_EQ(p.left, std::vector<std::string>{"/E"});
  EXPECT_EQ(take({"--version"}).result, pc::optresult::version);
}

// Each case pairs a command line with text its message must contain; the rest of the wording is
// free. Among the addresses, "378" lacks both 0x and h, 0x10000 needs 17 bits, and 0xFFFE is
// refused although it fits in 16. The last five cases are about options together: direct needs
// --lpt, ppdev excludes it, and the simulator excludes direct I/O in either order.
TEST(MachineOptions, BadOptionsAreRefusedNamingTheCulprit) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "--bogus"},
      {{"--"}, "--"},
      {{"--simx"}, "--simx"},
      {{"--sim-chip=AT27C999"}, "AT27C999"},
      {{"--sim-chip="}, "--sim-chip"},
      {{"--sim-time=fast"}, "fast"},
      {{"--sim-ports=board,floppy"}, "--sim-ports"},
      {{"--sim-fault=melted"}, "melted"},
      {{"--sim-report="}, "--sim-report"},
      {{"--sim-state="}, "--sim-state"},
      {{"--sim-erased=1"}, "--sim-erased=1"},
      {{"--io=usb"}, "usb"},
      {{"--io"}, "--io"},
      {{"--lpt=378"}, "378"},
      {{"--lpt=0x"}, "0x"},
      {{"--lpt=0x 378"}, "0x 378"},
      {{"--lpt=0x-37"}, "0x-37"},
      {{"--lpt=0xFFFE"}, "0xFFFE"},
      {{"--lpt=0x10000"}, "0x10000"},
      {{"--lpt=0x378,"}, "--lpt"},
      {{"--lpt=0x1,0x2,0x3,0x4,0x5"}, "four"},
      {{"--io=direct"}, "--lpt"},
      {{"--io=ppdev", "--lpt=0x378"}, "--io=ppdev"},
      {{"--sim", "--io=direct", "--lpt=0x378"}, "simulator"},
      {{"--lpt=0x378", "--sim-chip=AT89C2051"}, "simulator"},
  };
  for (const auto& [args, named] : cases) {
    const parsed p = take(args);
    EXPECT_EQ(p.result, pc::optresult::error) << args.front();
    EXPECT_NE(p.msg.find(named), std::string::npos) << args.front() << ": " << p.msg;
  }
}

TEST(MachineOptions, HelpTextListsEveryOption) {
  const std::string help = pc::optionshelp();
  // The space after "--sim" and "--sim-erased" is part of the search, so that "--sim-chip=" cannot
  // pass for "--sim".
  for (const char* name : {"--help", "--version", "--io=", "--lpt=", "--sim ", "--sim-chip=",
                           "--sim-state=", "--sim-time=", "--sim-ports=", "--sim-fault=",
                           "--sim-report=", "--sim-trace=", "--sim-erased "})
    EXPECT_NE(help.find(std::string("\n  ") + name), std::string::npos) << name;
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
