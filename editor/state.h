// The editor's whole state as one plain struct: the image, its file, the
// cursor and the view, the block, the compare image, the line being typed
// at a prompt and the message shown. Keys change it; render() draws it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/codepage.h"
#include "editor/imagebuf.h"
#include "loadfile/loadfile.h"

namespace ed {

enum class pane : uint8_t { hex, text };

// What the keys go to: the table, a line typed at a prompt, a yes/no/
// cancel question, or the help screen.
enum class mode : uint8_t { table, prompt, question, help };

enum class ask : uint8_t { none, gotoaddr, search, searchback, fill, compare, open, pad };

// What follows the question once it is answered yes or no.
enum class then : uint8_t { quit, open };

struct editor {
  imagebuf buf;
  std::string name;                 // as the user gave it
  lf::format fmt = lf::format::raw;
  bool readonly = false;
  codepage cp = codepage::kamenicky;
  uint32_t chipsize = 0;            // 0: no chip chosen
  std::string chipname;

  uint32_t cursor = 0;
  bool lownibble = false;           // the hex pane waits for the second digit
  pane active = pane::hex;
  uint32_t top = 0;                 // first row shown (address / 16)
  int rows = 24, cols = 80;

  int64_t blockstart = -1;          // -1: no block
  int64_t blockend = -1;            // -1 while the end follows the cursor
  bool comparing = false;
  std::vector<uint8_t> other;
  std::string othername;

  mode m = mode::table;
  ask prompt = ask::none;
  then after = then::quit;
  std::string input;                // the prompt's line, UTF-8
  int choice = 0;                   // the pad prompt's catalogue row
  std::string lastsearch;
  std::string message;
  bool error = false;               // the message is an error
  bool quit = false;                // the run is to end
};

// The rows of the table that the screen holds at its size.
int tablerows(const editor& e);
// Scrolls so that the cursor's row is shown.
void showcursor(editor& e);

}  // namespace ed
