// The image buffer and its undo steps. A step holds the bytes it replaced
// and the bytes it wrote from one address on, and the sizes on both sides,
// so a pad or a trim undoes like a fill.
#include "editor/imagebuf.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ed {

void imagebuf::load(std::vector<uint8_t> bytes) {
  bytes_ = std::move(bytes);
  saved_ = bytes_;
  steps_.clear();
  at_ = savedat_ = 0;
}

void imagebuf::push(step s) {
  steps_.resize(static_cast<std::size_t>(at_));
  if (savedat_ > at_) savedat_ = -1;  // the saved state is no longer reachable
  apply(s, true);
  steps_.push_back(std::move(s));
  ++at_;
}

void imagebuf::apply(const step& s, bool forward) {
  bytes_.resize(forward ? s.sizeafter : s.sizebefore, 0xFF);
  const std::vector<uint8_t>& data = forward ? s.after : s.before;
  std::copy(data.begin(), data.end(), bytes_.begin() + s.at);
}

void imagebuf::set(uint32_t a, uint8_t v, bool amend) {
  if (amend && at_ > 0 && at_ == static_cast<int64_t>(steps_.size()) && savedat_ != at_) {
    step& last = steps_.back();
    if (last.at == a && last.after.size() == 1 && last.sizebefore == last.sizeafter) {
      last.after[0] = v;
      bytes_[a] = v;
      return;
    }
  }
  push({a, {bytes_[a]}, {v}, size(), size()});
}

void imagebuf::fill(uint32_t from, uint32_t to, uint8_t v) {
  if (from > to) std::swap(from, to);
  step s{from, {bytes_.begin() + from, bytes_.begin() + to + 1}, {}, size(), size()};
  s.after.assign(s.before.size(), v);
  push(std::move(s));
}

void imagebuf::resize(uint32_t n) {
  if (n == size()) return;
  if (n > size()) {
    push({size(), {}, std::vector<uint8_t>(n - size(), 0xFF), size(), n});
  } else {
    push({n, {bytes_.begin() + n, bytes_.end()}, {}, size(), n});
  }
}

void imagebuf::padset(uint32_t n, uint8_t last) {
  step s{size(), {}, std::vector<uint8_t>(n - size(), 0xFF), size(), n};
  s.after.back() = last;
  push(std::move(s));
}

int64_t imagebuf::undo() {
  if (at_ == 0) return -1;
  const step& s = steps_[static_cast<std::size_t>(--at_)];
  apply(s, false);
  return s.at;
}

int64_t imagebuf::redo() {
  if (at_ == static_cast<int64_t>(steps_.size())) return -1;
  const step& s = steps_[static_cast<std::size_t>(at_++)];
  apply(s, true);
  return s.at;
}

void imagebuf::marksaved() {
  saved_ = bytes_;
  savedat_ = at_;
}

uint8_t imagebuf::sum() const {
  return static_cast<uint8_t>(std::accumulate(bytes_.begin(), bytes_.end(), 0u));
}

int64_t imagebuf::endofdata() const {
  for (std::size_t i = bytes_.size(); i-- > 0;)
    if (bytes_[i] != 0xFF) return static_cast<int64_t>(i);
  return -1;
}

}  // namespace ed
