// The real console through ncurses. This is the only file that includes the ncurses headers.
#include <langinfo.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "runtime/term/keys.h"
#include "runtime/term/screen.h"
#include "runtime/value/cp437.h"

// After the runtime's headers: curses defines macros such as scroll() and refresh().
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace xb {

namespace {

// The console's colour numbers (blue = 1, red = 4) as curses colours.
const short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The isendwin() guard lets atexit, a signal handler and stop() all call this without a second
// endwin().
void restoreTerminal() {
    if (!isendwin()) endwin();
}

// Restores the terminal, then reinstates the default action and raises the same signal, so the
// process ends as it would have without the handler.
extern "C" void onFatalSignal(int sig) {
    restoreTerminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The ncurses console as both the screen's backend and the key source; one instance, attached by
// useTerminal().
class Terminal final : public Backend, public KeySource {
public:
    bool start() {
        // Idempotent; after stop() curses stays set up, so a restart only redraws the curses
        // screen.
        if (started_) return true;
        if (inited_) {  // back after endTerminal()
            ::wrefresh(stdscr);
            started_ = true;
            return true;
        }
        // Both stdin and stdout must be terminals; otherwise false and the screen keeps its
        // current backend.
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
        // Wide characters need a UTF-8 character type; numbers keep the "C" locale.
        std::setlocale(LC_CTYPE, "");
        // If the environment's locale is not UTF-8, C.UTF-8 is tried so that code-page characters
        // can be shown as wide characters.
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
        if (!initscr()) return false;
        raw();
        noecho();
        // nonl makes Enter arrive as 13, which decodeChar reads as Enter, leaving 10 for
        // Ctrl+Enter.
        nonl();
        keypad(stdscr, TRUE);
        meta(stdscr, TRUE);
        set_escdelay(25);
        if (has_colors()) {
            start_color();
            // Full mode needs 16 colours and pairs 1-256, one per foreground and background
            // combination, hence more than 256 pairs.
            full_ = COLORS >= 16 && COLOR_PAIRS > 256;
            if (full_) {
                // Pair 1 + fg*16 + bg; a bright console colour 8-15 is its curses colour plus 8.
                // Example fg 14, bg 1: pair 226, foreground kCursesColor[6] + 8.
                for (int fg = 0; fg < 16; ++fg)
                    for (int bg = 0; bg < 16; ++bg)
                        init_pair(short(1 + fg * 16 + bg), short(kCursesColor[fg & 7] + (fg & 8)),
                                  short(kCursesColor[bg & 7] + (bg & 8)));
            } else if (COLOR_PAIRS > 64) {
                // Eight-colour mode: pairs 1-64 for the low three bits of each side; drawRun shows
                // a bright foreground with A_BOLD.
                for (int fg = 0; fg < 8; ++fg)
                    for (int bg = 0; bg < 8; ++bg)
                        init_pair(short(1 + fg * 8 + bg), kCursesColor[fg], kCursesColor[bg]);
            }
            color_ = true;
        }
        mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
        // Registered once, since inited_ keeps this code from running again.
        std::atexit(restoreTerminal);
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(sig, onFatalSignal);
        started_ = inited_ = true;
        return true;
    }

    void stop() {
        if (started_) restoreTerminal();
        started_ = false;
    }

    bool live() const override { return true; }

    void drawRun(int r, int c, const Cell* cells, int n) override {
        for (int i = 0; i < n; ++i) {
            const Cell& cell = cells[i];
            // Each byte goes through the code-page table to the wide character shown.
            wchar_t wc[2] = {kCp437[cell.ch], 0};
            // The background takes four bits, bit 7 included, so a set bit 7 picks a bright
            // background in full mode.
            int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x0F;
            attr_t a = A_NORMAL;
            short pair = 0;
            if (color_) {
                if (full_) {
                    // Example attr 0x1F: fg 15, bg 1 gives pair 242 in full mode; in eight-colour
                    // mode pair 1 + 7*8 + 1 = 58 with A_BOLD, and a bright background is lost.
                    pair = short(1 + fg * 16 + bg);
                } else {
                    pair = short(1 + (fg & 7) * 8 + (bg & 7));
                    if (fg & 8) a |= A_BOLD;
                }
            } else {
                // Without colour, any non-black background becomes reverse video and a bright
                // foreground bold.
                if (bg & 7) a |= A_REVERSE;
                if (fg & 8) a |= A_BOLD;
            }
            cchar_t cc;
            setcchar(&cc, wc, a, pair, nullptr);
            mvadd_wch(r, c + i, &cc);
        }
    }

    void present(int row, int col, int shape) override {
        // Shapes 2-4 all map to curses' most visible cursor, 1 to the normal one, 0 hides it.
        curs_set(shape == 0 ? 0 : shape >= 2 ? 2 : 1);
        ::wmove(stdscr, row, col);
        ::wrefresh(stdscr);
    }

    void beep() override { ::beep(); }

    void flushInput() override {
        // Decoded events still waiting in pending_ are dropped along with the terminal's input.
        flushinp();
        pending_.clear();
    }

    bool poll(int timeoutMs, KeyEvent& ev) override {
        // Keys the console does not know (and resizes) do not end a timed wait early.
        const int64_t deadline = timeoutMs > 0 ? nowMs() + timeoutMs : 0;
        for (;;) {
            // Events queued by an earlier decode (mouse reports, a key read after Esc) come out
            // before anything new is read.
            if (!pending_.empty()) {
                ev = pending_.front();
                pending_.pop_front();
                return true;
            }
            // -1 blocks, 0 returns at once, and a positive wait uses only the time left: a 500 ms
            // wait interrupted by an unknown key at 200 ms waits about 300 ms more.
            int wait = timeoutMs < 0 ? -1 : timeoutMs == 0 ? 0 : int(std::max<int64_t>(0, deadline - nowMs()));
            ::wtimeout(stdscr, wait);
            wint_t ch;
            int rc = get_wch(&ch);
            if (rc == ERR) return false;
            ev = KeyEvent{};
            if (rc == KEY_CODE_YES ? decodeKey(int(ch), ev) : decodeChar(ch, ev)) return true;
            // A key that decoded to nothing: an untimed wait keeps waiting, while a no-wait or
            // expired wait reports no key.
            if (timeoutMs == 0 || (timeoutMs > 0 && nowMs() >= deadline)) return false;
        }
    }

    static int64_t nowMs() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

private:
    bool decodeChar(wint_t ch, KeyEvent& ev) {
        // Escape: wait 30 ms for a following character to tell a lone Esc from Alt+key or an
        // escape sequence.
        if (ch == 27) {
            ::wtimeout(stdscr, 30);
            wint_t next;
            int rc = get_wch(&next);
            if (rc == OK && (next == '[' || next == 'O')) {
                // A cursor or function key whose sequence the terminal description lacks
                // (modified keys under TERM=screen, for example): read it as the xterm form.
                if (decodeSequence(char(next), ev)) return true;
                return false;
            }
            if (rc == OK && next != 27) {
                // Alt plus an ASCII key that has an Alt code.
                if (int alt = altKeyCode(char(next)); alt && next < 128) {
                    ev.code = alt;
                    ev.shift = KS_ALT;
                    return true;
                }
                if (next == 13) {
                    ev.code = K_ALT_ENTER;
                    ev.shift = KS_ALT;
                    return true;
                }
                if (next == 127 || next == 8) {
                    ev.code = K_ALT_BS;
                    ev.shift = KS_ALT;
                    return true;
                }
                // Any other character is pushed back, to be read as its own key after this Esc.
                unget_wch(next);
            } else if (rc == OK) {
                // A second Escape typed ahead is a key of its own (two levels left at once).
                unget_wch(next);
            } else if (rc == KEY_CODE_YES) {
                // A curses key code right after Esc: Esc is returned now and the decoded key is
                // queued behind it.
                KeyEvent inner;
                if (decodeKey(int(next), inner)) pending_.push_back(inner);
            }
            // Also reached when nothing follows within 30 ms.
            ev.code = K_ESC;
            return true;
        }
        if (ch == 127 || ch == 8) {
            ev.code = K_BS;
            return true;
        }
        if (ch == 13 || ch == 9) {
            ev.code = int(ch);
            return true;
        }
        if (ch == 10) {
            ev.code = K_CTRL_ENTER;
            ev.shift = KS_CTRL;
            return true;
        }
        // The remaining control characters keep their code with the Ctrl flag.
        if (ch >= 1 && ch <= 31) {
            ev.code = int(ch);
            ev.shift = KS_CTRL;
            return true;
        }
        if (ch < 128) {
            ev.code = int(ch);
            return true;
        }
        // Non-ASCII characters are looked up in the upper half of the code page, and the matching
        // byte value is the key code.
        for (int i = 128; i < 256; ++i)
            if (wint_t(kCp437[i]) == ch) {
                ev.code = i;
                return true;
            }
        return false;  // a character the code page does not have
    }

    // Reads the rest of "ESC [ params final" or "ESC O final" and decodes it.
    bool decodeSequence(char intro, KeyEvent& ev) {
        std::string params;
        char final = 0;
        // At most 16 characters; the final byte lies in 0x40-0x7E. A '[' straight after a '['
        // introducer is kept as a parameter rather than ending the sequence.
        for (int i = 0; i < 16; ++i) {
            ::wtimeout(stdscr, 30);
            wint_t c;
            if (get_wch(&c) != OK) return false;
            if (c >= 0x40 && c <= 0x7E && !(intro == '[' && i == 0 && c == '[')) {
                final = char(c);
                break;
            }
            params += char(c);
        }
        // No final byte within 16 characters, or a read that timed out: not a key.
        if (!final) return false;
        int num = 0, mod = 1;
        size_t semi = params.find(';');
        try {
            // Parameters "n;m": num before the semicolon, the modifier after. Example ESC [ 1 ; 5
            // C: num 1, mod 5.
            if (!params.empty() && semi != 0) num = std::stoi(params.substr(0, semi));
            if (semi != std::string::npos) mod = std::stoi(params.substr(semi + 1));
        } catch (...) {
            return false;
        }
        // The modifier less one is a bit set (1 Shift, 2 Alt, 4 Ctrl), so mod 5 means Ctrl and an
        // absent modifier means none.
        int m = mod - 1;
        bool shift = m & 1, alt = m & 2, ctrl = m & 4;
        ev.shift = (shift ? KS_SHIFT : 0) | (alt ? KS_ALT : 0) | (ctrl ? KS_CTRL : 0);
        struct Nav {
            int plain, ctrl, alt;
        };
        auto pick = [&](Nav n) {
            // Ctrl wins over Alt; Shift alone keeps the plain key, with KS_SHIFT in ev.shift.
            ev.code = ctrl ? n.ctrl : alt ? n.alt : n.plain;
            return true;
        };
        auto fkey = [&](int n) {
            // Ctrl wins over Alt, Alt over Shift. Example Shift+F3: modIdx 1, n 3, code -(10 + 2)
            // = -12; Ctrl+F1 gives -20.
            int modIdx = ctrl ? 2 : alt ? 3 : shift ? 1 : 0;
            static const int f11[4] = {K_F11, K_SH_F11, K_CTRL_F11, K_ALT_F11};
            static const int f12[4] = {K_F12, K_SH_F12, K_CTRL_F12, K_ALT_F12};
            if (n == 11)
                ev.code = f11[modIdx];
            else if (n == 12)
                ev.code = f12[modIdx];
            else if (n == 1)
                ev.code = modIdx == 0 ? K_F1 : -10 * modIdx;
            else
                ev.code = modIdx == 0 ? -(n - 1) : -(10 * modIdx + n - 1);
            return true;
        };
        switch (final) {
        case 'A':
            return pick({K_UP, K_CTRL_UP, K_ALT_UP});
        case 'B':
            return pick({K_DOWN, K_CTRL_DOWN, K_ALT_DOWN});
        case 'C':
            return pick({K_RIGHT, K_CTRL_RIGHT, K_ALT_RIGHT});
        case 'D':
            return pick({K_LEFT, K_CTRL_LEFT, K_ALT_LEFT});
        case 'H':
            return pick({K_HOME, K_CTRL_HOME, K_ALT_HOME});
        case 'F':
            return pick({K_END, K_CTRL_END, K_ALT_END});
        case 'Z':
            ev.code = K_SH_TAB;
            ev.shift = KS_SHIFT;
            return true;
        // 'P' to 'S' are F1-F4, as sent after ESC O or with a modifier.
        case 'P':
            return fkey(1);
        case 'Q':
            return fkey(2);
        case 'R':
            return fkey(3);
        case 'S':
            return fkey(4);
        // ESC [ n ~ forms: 11-15 are F1-F5, 17-21 F6-F10, 23-24 F11-F12, skipping 16 and 22.
        // Example ESC [ 1 5 ; 2 ~ is Shift+F5, fkey(5) with modIdx 1.
        case '~':
            switch (num) {
            case 1:
            case 7:
                return pick({K_HOME, K_CTRL_HOME, K_ALT_HOME});
            case 4:
            case 8:
                return pick({K_END, K_CTRL_END, K_ALT_END});
            case 2:
                return pick({K_INS, K_CTRL_INS, K_ALT_INS});
            case 3:
                return pick({K_DEL, K_CTRL_DEL, K_ALT_DEL});
            case 5:
                return pick({K_PGUP, K_CTRL_PGUP, K_ALT_PGUP});
            case 6:
                return pick({K_PGDN, K_CTRL_PGDN, K_ALT_PGDN});
            case 11:
            case 12:
            case 13:
            case 14:
                return fkey(num - 10);
            case 15:
                return fkey(5);
            case 17:
            case 18:
            case 19:
            case 20:
            case 21:
                return fkey(num - 11);
            case 23:
            case 24:
                return fkey(num - 12);
            default:
                return false;
            }
        default:
            return false;
        }
    }

    bool decodeKey(int k, KeyEvent& ev) {
        // Curses numbers function keys in groups of twelve: plain, Shift, Ctrl, Ctrl+Shift, Alt.
        // Example KEY_F(26): f 26, group 2, n 2, giving "{Ctrl-F2}" with KS_CTRL; Ctrl+Shift and
        // groups past Alt are rejected.
        if (k >= KEY_F(1) && k <= KEY_F(60)) {
            int f = k - KEY_F(0);
            int mod = (f - 1) / 12, n = (f - 1) % 12 + 1;
            static const int map[5] = {0, 1, 2, -1, 3};  // plain, shift, ctrl, ctrl-shift, alt
            if (mod > 4 || map[mod] < 0) return false;
            static const int shifts[4] = {0, KS_SHIFT, KS_CTRL, KS_ALT};
            return named(fkeyName(n, map[mod]), shifts[map[mod]], ev);
        }
        switch (k) {
        case KEY_UP:
            ev.code = K_UP;
            return true;
        case KEY_DOWN:
            ev.code = K_DOWN;
            return true;
        case KEY_LEFT:
            ev.code = K_LEFT;
            return true;
        case KEY_RIGHT:
            ev.code = K_RIGHT;
            return true;
        case KEY_HOME:
            ev.code = K_HOME;
            return true;
        case KEY_END:
            ev.code = K_END;
            return true;
        case KEY_PPAGE:
            ev.code = K_PGUP;
            return true;
        case KEY_NPAGE:
            ev.code = K_PGDN;
            return true;
        case KEY_IC:
            ev.code = K_INS;
            return true;
        case KEY_DC:
            ev.code = K_DEL;
            return true;
        case KEY_BACKSPACE:
            ev.code = K_BS;
            return true;
        case KEY_BTAB:
            ev.code = K_SH_TAB;
            ev.shift = KS_SHIFT;
            return true;
        case KEY_ENTER:
            ev.code = K_ENTER;
            return true;
        case KEY_SIC:
            ev.code = K_INS;
            ev.shift = KS_SHIFT;
            return true;
        case KEY_SDC:
            ev.code = K_DEL;
            ev.shift = KS_SHIFT;
            return true;
        case KEY_MOUSE:
            return decodeMouse(ev);
        // A resize repaints every cell and yields no key, so poll goes on waiting.
        case KEY_RESIZE:
            screen().invalidate();
            screen().flush();
            return false;
        default:
            break;
        }
        // Modified cursor keys have names such as "kLFT5" (Ctrl) and "kLFT3" (Alt).
        const char* name = keyname(k);
        if (!name) return false;
        std::string_view nm = name;
        if (nm.size() < 3 || nm[0] != 'k') return false;
        // The name is 'k', a base such as "LFT" and a modifier digit: 5 and 6 read as Ctrl, 3 and
        // 4 as Alt, and any other digit gives no key.
        char mod = nm.back();
        std::string_view base = nm.substr(1, nm.size() - 2);
        struct M {
            const char* base;
            int ctrl;
            int alt;
        };
        static const M mods[] = {
            {"LFT", K_CTRL_LEFT, K_ALT_LEFT}, {"RIT", K_CTRL_RIGHT, K_ALT_RIGHT}, {"UP", K_CTRL_UP, K_ALT_UP},
            {"DN", K_CTRL_DOWN, K_ALT_DOWN},  {"HOM", K_CTRL_HOME, K_ALT_HOME},   {"END", K_CTRL_END, K_ALT_END},
            {"PRV", K_CTRL_PGUP, K_ALT_PGUP}, {"NXT", K_CTRL_PGDN, K_ALT_PGDN},   {"IC", K_CTRL_INS, K_ALT_INS},
            {"DC", K_CTRL_DEL, K_ALT_DEL},
        };
        for (const M& m : mods) {
            if (base != m.base) continue;
            if (mod == '5' || mod == '6') {
                ev.code = m.ctrl;
                ev.shift = KS_CTRL;
                return true;
            }
            if (mod == '3' || mod == '4') {
                ev.code = m.alt;
                ev.shift = KS_ALT;
                return true;
            }
        }
        return false;
    }

    // Example n 2, mod 2 gives "{Ctrl-F2}".
    static std::string fkeyName(int n, int mod) {
        static const char* const mods[4] = {"", "Shift-", "Ctrl-", "Alt-"};
        return std::string("{") + mods[mod] + "F" + std::to_string(n) + "}";
    }

    // Takes the first event the key script yields and overwrites its shift flags with the
    // caller's.
    static bool named(const std::string& script, int shift, KeyEvent& ev) {
        std::vector<KeyEvent> evs = parseKeyScript(script);
        if (evs.empty()) return false;
        ev = evs[0];
        ev.shift = shift;
        return true;
    }

    bool decodeMouse(KeyEvent& ev) {
        MEVENT me;
        if (getmouse(&me) != OK) return false;
        // One curses report can carry several button changes, so each becomes its own event
        // holding the pointer's row and column, queued in pending_; the first is returned now and
        // poll hands out the rest.
        auto push = [&](int code) {
            KeyEvent e;
            e.code = code;
            e.mrow = me.y;
            e.mcol = me.x;
            pending_.push_back(e);
        };
        mmask_t b = me.bstate;
        if (b & BUTTON1_DOUBLE_CLICKED) push(K_LDBLCLK);
        if (b & BUTTON3_DOUBLE_CLICKED) push(K_RDBLCLK);
        if (b & BUTTON1_PRESSED) push(K_LBUTTONDOWN);
        if (b & BUTTON1_RELEASED) push(K_LBUTTONUP);
        // A click is reported as a press followed by a release.
        if (b & BUTTON1_CLICKED) {
            push(K_LBUTTONDOWN);
            push(K_LBUTTONUP);
        }
        if (b & BUTTON3_PRESSED) push(K_RBUTTONDOWN);
        if (b & BUTTON3_RELEASED) push(K_RBUTTONUP);
        if (b & BUTTON3_CLICKED) {
            push(K_RBUTTONDOWN);
            push(K_RBUTTONUP);
        }
        if (b & (BUTTON2_PRESSED | BUTTON2_CLICKED)) push(K_MBUTTONDOWN);
        if (b & (BUTTON2_RELEASED | BUTTON2_CLICKED)) push(K_MBUTTONUP);
        if (b & BUTTON4_PRESSED) push(K_MWFORWARD);
#ifdef BUTTON5_PRESSED
        if (b & BUTTON5_PRESSED) push(K_MWBACKWARD);
#endif
        // Pointer motion, reported because start() asked for positions.
        if (b & REPORT_MOUSE_POSITION) push(K_MOUSEMOVE);
        // A report with none of these bits gives no key.
        if (pending_.empty()) return false;
        ev = pending_.front();
        pending_.pop_front();
        return true;
    }

    // started_ means curses is active now, inited_ that it was set up once so start() only
    // resumes; color_ and full_ choose how drawRun maps attributes.
    bool started_ = false, inited_ = false, color_ = false, full_ = false;
    // Decoded events waiting to be returned: filled by decodeChar and decodeMouse, drained by
    // poll, cleared by flushInput.
    std::deque<KeyEvent> pending_;
};

Terminal& terminal() {
    static Terminal t;
    return t;
}

}  // namespace

// The terminal is started first; only then is it attached as backend and key source, and the whole
// screen is painted, since this backend has seen none of it.
bool useTerminal() {
    Terminal& t = terminal();
    if (!t.start()) return false;
    screen().setBackend(&t);
    setKeySource(&t);
    screen().invalidate();
    screen().flush();
    return true;
}

void endTerminal() {
    Terminal& t = terminal();
    // Each is detached only if it is this terminal, so a backend or key source set meanwhile stays
    // in place.
    if (screen().backend() == &t) screen().setBackend(nullptr);
    if (keySource() == &t) setKeySource(nullptr);
    // The screen's cells survive, so a later useTerminal() repaints the same screen.
    t.stop();
}

}  // namespace xb
