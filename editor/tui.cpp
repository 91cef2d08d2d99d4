// The one file that talks to the terminal: ncursesw in raw mode with the
// keypad on and a short ESC delay, each key through the core, the grid
// copied to the screen cell by cell where it changed. SIGTERM, SIGHUP,
// SIGINT and SIGQUIT only raise a flag; the loop then restores the
// terminal before the process ends.
#include "editor/tui.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "editor/input.h"
#include "editor/keys.h"
#include "editor/render.h"
#include "editor/texts.h"

namespace ed {

namespace {

volatile std::sig_atomic_t endsignal = 0;

void onsignal(int signo) { endsignal = signo; }

constexpr int endingsignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Without SA_RESTART: the wait for a key comes back at once.
void catchsignals() {
  struct sigaction sa {};
  sa.sa_handler = onsignal;
  sigemptyset(&sa.sa_mask);
  for (int s : endingsignals) sigaction(s, &sa, nullptr);
}

// Keys that terminfo may not name: Ctrl-Home, Ctrl-End and Shift-F7 as
// xterm and tmux send them.
constexpr int keyctrlhome = KEY_MAX + 1;
constexpr int keyctrlend = KEY_MAX + 2;
constexpr int keyshiftf7 = KEY_MAX + 3;

void definekeys() {
  define_key("\033[1;5H", keyctrlhome);
  define_key("\033[1;5F", keyctrlend);
  define_key("\033[7^", keyctrlhome);   // rxvt
  define_key("\033[8^", keyctrlend);
  define_key("\033[18;2~", keyshiftf7);
}

key mapcode(int code) {
  switch (code) {
    case KEY_UP: return kup;
    case KEY_DOWN: return kdown;
    case KEY_LEFT: return kleft;
    case KEY_RIGHT: return kright;
    case KEY_PPAGE: return kpgup;
    case KEY_NPAGE: return kpgdn;
    case KEY_HOME: return khome;
    case KEY_END: return kend;
    case keyctrlhome: return kctrlhome;
    case keyctrlend: return kctrlend;
    case keyshiftf7: return kshiftf7;
    case KEY_F(19): return kshiftf7;
    case KEY_ENTER: return kenter;
    case KEY_BACKSPACE: return kbackspace;
    case KEY_DC: return kdelete;
    case KEY_BTAB: return kbacktab;
    case KEY_RESIZE: return kresize;
    default: break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return fkey(code - KEY_F(0));
  return 0;
}

key mapchar(wint_t c) {
  switch (c) {
    case 27: return kesc;
    case '\r': case '\n': return kenter;
    case '\t': return ktab;
    case 8: case 127: return kbackspace;
    default: return static_cast<key>(c);
  }
}

// Colour pairs by the grid's colour roles; on a terminal without colours
// the roles that matter become attributes.
struct look {
  short fg, bg;
  attr_t mono;
};

constexpr look looks[] = {
    {-1, -1, A_NORMAL},                       // normal
    {COLOR_BLACK, COLOR_CYAN, A_REVERSE},     // head
    {COLOR_CYAN, -1, A_NORMAL},               // colhead
    {COLOR_BLACK, COLOR_YELLOW, A_REVERSE},   // activehead
    {COLOR_CYAN, -1, A_NORMAL},               // address
    {COLOR_YELLOW, -1, A_BOLD},               // changed
    {COLOR_WHITE, COLOR_RED, A_STANDOUT},     // differ
    {COLOR_BLACK, COLOR_GREEN, A_REVERSE},    // block
    {COLOR_BLUE, -1, A_DIM},                  // control
    {COLOR_BLACK, COLOR_WHITE, A_REVERSE},    // status
    {-1, -1, A_NORMAL},                       // message
    {COLOR_RED, -1, A_BOLD},                  // error
    {COLOR_YELLOW, -1, A_BOLD},               // prompt
    {-1, -1, A_NORMAL},                       // keynum
    {COLOR_BLACK, COLOR_CYAN, A_REVERSE},     // keylabel
    {COLOR_WHITE, COLOR_BLUE, A_NORMAL},      // help
};

static_assert(sizeof looks / sizeof looks[0] == static_cast<int>(colour::help) + 1,
              "a look for each colour role");

bool colours = false;

void initlooks() {
  colours = has_colors();
  if (!colours) return;
  start_color();
  use_default_colors();
  for (short i = 0; i < static_cast<short>(sizeof looks / sizeof looks[0]); ++i)
    init_pair(static_cast<short>(i + 1), looks[i].fg, looks[i].bg);
}

void drawcell(int r, int c, const cell& x) {
  attr_t a = A_NORMAL;
  if (x.a & bold) a |= A_BOLD;
  if (x.a & reverse) a |= A_REVERSE;
  if (x.a & underline) a |= A_UNDERLINE;
  const auto role = static_cast<std::size_t>(x.c);
  short pair = 0;
  if (colours) pair = static_cast<short>(role + 1);
  else a |= looks[role].mono;
  wchar_t wc[2] = {static_cast<wchar_t>(x.ch), 0};
  cchar_t cc;
  setcchar(&cc, wc, a, pair, nullptr);
  mvadd_wch(r, c, &cc);
}

// Only the cells that changed since the last copy; all after a resize.
void copyout(const grid& g, grid& shown) {
  const bool all = shown.rows != g.rows || shown.cols != g.cols;
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.cols; ++c)
      if (all || !(shown.at(r, c) == g.at(r, c))) drawcell(r, c, g.at(r, c));
  shown = g;
}

}  // namespace

void utf8locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

int runtui(editor& e) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "%s\n", text(tx::notty));
    return 1;
  }
  catchsignals();
  if (!newterm(nullptr, stdout, stdin)) {
    std::fprintf(stderr, "%s\n", text(tx::notty));
    return 1;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  definekeys();
  initlooks();
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  resize(e, rows, cols);

  grid g, shown;
  while (!e.quit && !endsignal) {
    render(e, g);
    if (g.rows != shown.rows || g.cols != shown.cols) clear();
    copyout(g, shown);
    refresh();
    wint_t ch = 0;
    errno = 0;
    const int got = get_wch(&ch);
    if (got == ERR) {
      if (endsignal || errno == EINTR) continue;   // a signal: the loop's test ends the run
      endsignal = SIGHUP;                          // the terminal is gone
      break;
    }
    const key k = got == KEY_CODE_YES ? mapcode(static_cast<int>(ch)) : mapchar(ch);
    if (k == 0) continue;
    if (k == kresize) {
      getmaxyx(stdscr, rows, cols);
      resize(e, rows, cols);
    }
    handlekey(e, k);
  }
  endwin();
  if (endsignal) {
    const int signo = endsignal;
    std::signal(signo, SIG_DFL);
    std::raise(signo);
  }
  return 0;
}

}  // namespace ed
