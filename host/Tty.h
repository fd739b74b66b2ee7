// host/Tty.h
// The real terminal: its size, raw keyboard mode, queries, the alternate
// screen, and putting everything back on every way out, signals included.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::tty {

/// True when `fd` is a terminal.
bool isTerminal(int fd);

/// The terminal's size in cells; false when it cannot be read.
bool size(int fd, unsigned& columns, unsigned& rows);

/// Puts terminal `fd` into raw mode (no echo, no line editing, no CR-to-LF
/// translation, no signals from the keyboard: Ctrl-C arrives as byte 3) and
/// installs the signal handlers that restore it. False when `fd` is no
/// terminal.
bool enterRawMode(int fd);

/// Marks standard output as drawn on, so that the restore resets colours and
/// shows the cursor; installs the signal handlers.
void beginOutput();

/// Installs, once, the handlers that every signal whose default action ends
/// the process (all but SIGKILL and SIGXFSZ, the real-time ones included)
/// runs before the process dies of it: they remove the live temporary files
/// and restore the terminal, then the process ends by that same signal. A
/// signal ignored when this is called (nohup's SIGHUP) stays ignored.
void installSignalHandlers();

/// Writes all of `bytes` to standard output, waiting while a non-blocking
/// output is full. The first failure is remembered (outputError()) and
/// nothing more is written after it; a pipe whose reader has gone raises
/// SIGPIPE as it does for any program.
void writeOut(std::string_view bytes);
/// Writes all of `bytes` to `fd`, waiting while a non-blocking `fd` is
/// full. False, with errno set, when a write fails.
bool writeTo(int fd, std::string_view bytes);
/// The errno of the first write to standard output that failed; 0 when
/// every write has succeeded.
int outputError();

/// Switches standard output to the terminal's alternate screen, or back to
/// the normal screen; the state is remembered for the restore.
void enterAlternateScreen();
void leaveAlternateScreen();

/// Asks the terminal for its cursor position (1-based) and waits at most
/// `timeoutMs` for the reply. Needs raw mode on `in`. Every byte that arrives
/// before the reply is read and dropped. False without a reply.
/// NOTE: every terminal that can place the cursor answers; the wait is long
/// enough for the answer to come over a slow remote link or from a terminal
/// on a busy machine, since without it the run is drawn at the bottom row.
bool queryCursor(int in, unsigned& row, unsigned& column, int timeoutMs = 1000);

/// The parameters of a terminal's CSI reply, up to four.
using ReplyValues = std::array<unsigned, 4>;

/// Reads a whole CSI reply ("ESC [ 12;40R", or "ESC [ ? 2;0;1000;1000S"
/// with a private marker) ending in `final`; missing values are 0. False
/// for anything else or more than four values.
bool parseReply(std::string_view reply, char final, ReplyValues& values);

/// The sixel geometry in a reply to the XTSMGRAPHICS request for it: false
/// unless it is that reply, successful, with a size.
bool sixelGeometryOf(const ReplyValues& values, unsigned& width, unsigned& height);

/// Asks the terminal for the largest sixel image it shows (XTSMGRAPHICS),
/// like queryCursor. False without a usable reply.
bool querySixelGeometry(int in, unsigned& width, unsigned& height, int timeoutMs = 100);

/// The final bytes of the replies that queries gave up waiting for (the
/// terminal may still send them), oldest first; taking them clears the list.
std::string takeOwedReplies();

/// Stops the process as the terminal's suspend key would (SIGTSTP): the
/// terminal is put back as the user had it meanwhile, and when the shell
/// continues the process, raw mode and the alternate screen come back. The
/// same happens for a SIGTSTP from outside.
void suspend();

/// How many times the process has been continued after a stop; whoever
/// draws on the terminal draws everything again when it changed.
unsigned resumeCount();

/// Puts the terminal back as it was: normal screen, colours reset, cursor
/// shown, the saved modes. Safe to call more than once.
void restore();

} // namespace host::tty
