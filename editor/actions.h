// What the keys do to the image and the cursor: moves, typing in both
// panes, search, go to, block and fill, erase, pad and trim, checksum,
// and the walks over data runs and differences. Each sets the message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "editor/keys.h"
#include "editor/state.h"

namespace ed {

void setmsg(editor& e, std::string msg, bool error = false);

void moveto(editor& e, int64_t a);       // clamped to the image; a new byte
void move(editor& e, key k);             // arrows, pages, Home/End, Ctrl-Home/End

bool typehex(editor& e, char32_t c);     // a nibble; the cursor moves on after the second
bool typechar(editor& e, char32_t c);    // a character through the code page

// "text" in quotes through the code page, else hexadecimal bytes
// ("02 00 30" or "020030"). False with the message in msg.
bool parsepattern(const editor& e, const std::string& in, std::vector<uint8_t>& out,
                  std::string& msg);
// From the byte after (or before) the cursor, wrapping once around the end.
bool search(editor& e, const std::vector<uint8_t>& pat, bool forward);
bool searchtext(editor& e, const std::string& in, bool forward);

bool gotoaddr(editor& e, const std::string& in);   // hex, +n, -n

void markblock(editor& e);               // F6: start, end, off
bool blockrange(const editor& e, uint32_t& from, uint32_t& to);
bool inblock(const editor& e, uint32_t a);
bool fill(editor& e, const std::string& value);    // the block, else the whole image
void erase(editor& e);                   // the whole image FFh

// The catalogue's rows, the parts a pad can go to.
const devicerow* chiprows(int& count);
const devicerow* chipbyname(const std::string& name);
bool padto(editor& e, const devicerow& row);
void trim(editor& e);
bool setchecksum(editor& e);

bool differs(const editor& e, uint32_t a);
int diffcount(const editor& e);
void nextdiff(editor& e, bool forward);
void nextrun(editor& e, bool forward);   // the next (previous) run of bytes that are not FFh
void endofdata(editor& e);

void undo(editor& e);
void redo(editor& e);

}  // namespace ed
