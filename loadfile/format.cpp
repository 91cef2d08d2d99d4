// The --format option and the file name extensions that choose a format
// when it is auto.
#include <strings.h>

#include <cstring>
#include <string_view>

#include "loadfile/loadfile.h"

namespace lf {

namespace {

enum class choice { autoformat, raw, ihex, srec };

// One setting for the whole process: takeformat changes it, formatof and formatisauto read it, and
// it lasts until resetformat.
choice chosen = choice::autoformat;

struct extension {
  const char* ext;
  format fmt;
};

// Each entry keeps its dot, because formatof compares from the last dot of the name onward.
constexpr extension extensions[] = {
    {".hex", format::ihex}, {".ihx", format::ihex}, {".ihex", format::ihex},
    {".h86", format::ihex}, {".s19", format::srec}, {".s28", format::srec},
    {".s37", format::srec}, {".srec", format::srec}, {".mot", format::srec},
};

}  // namespace

bool takeformat(int& argc, char** argv, std::string& msg) {
  constexpr std::string_view prefix = "--format=";
  bool good = true;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.substr(0, prefix.size()) != prefix) {
      // Arguments are moved down in place. kept never passes i, so no argument is overwritten
      // before it has been looked at.
      argv[kept++] = argv[i];
      continue;
    }
    std::string_view v = arg.substr(prefix.size());
    if (v == "auto") chosen = choice::autoformat;
    else if (v == "raw") chosen = choice::raw;
    else if (v == "ihex") chosen = choice::ihex;
    else if (v == "srec") chosen = choice::srec;
    else if (good) {
      // The message names the first bad value only. The loop still runs on, so later format
      // options are also taken out of argv and a valid one still sets chosen.
      msg = "--format: '" + std::string(v) + "' is none of auto, raw, ihex, srec";
      good = false;
    }
  }
  argc = kept;
  // Keeps the null pointer that ends argv right after the last argument kept.
  argv[argc] = nullptr;
  return good;
}

void resetformat() { chosen = choice::autoformat; }

bool formatisauto() { return chosen == choice::autoformat; }

const char* formatlabel(format fmt) {
  switch (fmt) {
    case format::raw: return "raw";
    case format::ihex: return "Intel HEX";
    case format::srec: return "S-records";
  }
  return "raw";
}

const char* formathelp() {
  return "File format:\n"
         "  --format=auto|raw|ihex|srec  the image file's format; auto (default) goes by the\n"
         "                      name: .hex .ihx .ihex .h86 Intel HEX, .s19 .s28 .s37 .srec\n"
         "                      .mot S-records, any other raw binary\n";
}

format formatof(const char* name) {
  // An explicit option wins over the name: with ihex chosen, even image.bin is Intel HEX.
  switch (chosen) {
    case choice::raw: return format::raw;
    case choice::ihex: return format::ihex;
    case choice::srec: return format::srec;
    case choice::autoformat: break;
  }
  const char* dot = std::strrchr(name, '.');
  // A slash after the last dot means the dot belongs to a directory: in rom.hex/image the tail is
  // .hex/image, so the name has no extension and is raw.
  if (!dot || std::strchr(dot, '/')) return format::raw;
  for (const extension& e : extensions)
    if (strcasecmp(dot, e.ext) == 0) return e.fmt;
  return format::raw;
}

}  // namespace lf
