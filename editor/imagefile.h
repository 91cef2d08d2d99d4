// Image files for the editor: raw, Intel HEX or S-record, at most 64 KiB,
// read through loadfile/ and written through platform/files, so that a
// save goes to a new file beside the old one and takes its name only when
// whole. Messages are the editor's Czech texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/state.h"
#include "loadfile/loadfile.h"

namespace ed {

enum class loaded { ok, missing, failed };

loaded loadimage(const std::string& name, lf::format fmt, std::vector<uint8_t>& bytes,
                 std::string& msg);
bool saveimage(const std::string& name, lf::format fmt, const std::vector<uint8_t>& bytes,
               const std::string& header, std::string& msg);

// The file can be replaced: it (when there) and its folder are writable.
bool writable(const std::string& name);

// The state's file: opened into it (keeping the code page and the view's
// size), saved from it, or opened as the image to compare with.
bool openfile(editor& e, const std::string& name);
bool save(editor& e);
bool opencompare(editor& e, const std::string& name);

}  // namespace ed
