#pragma once
// What the program does when a signal ends it: removes the temporary files it has named, ends
// an open progress line, then dies of the signal. Around the final commit of the outputs,
// signals are held back so that a run ends with every output old or every output new.
#include <csignal>
#include <string>

namespace RunSignals
{
// Installs the handlers once (INT, TERM, HUP, PIPE, QUIT, ALRM, USR1, USR2), and ignores XFSZ.
// Only the program's main does: a run inside another program (a fuzzer, which times its inputs
// with SIGALRM) leaves the signals to it.
void Install();
// A named temporary file to remove if a signal ends the run; answers its slot (-1: none free).
int Register( const std::string& path );
void Unregister( int slot );
// Removes every registered file (before an exit that skips destructors).
void RemoveAll();
// Writes to standard error with the signals held, so that the line end a signal writes never
// comes before or inside it, and nothing is written once a signal is ending the run. With
// `freshLine`, an open progress line is ended first; `leavesOpen` tells whether the text leaves
// a line open (a progress line rewritten in place).
void WriteError( const std::string& text, bool freshLine, bool leavesOpen );
// Whether standard error ends in an unterminated progress line.
bool LineOpen();
// Whether a signal that ends the run has reached a thread that does not hold signals (it
// acts there, or waits for the holders).
bool Ending();
// Waits, with no signal held on this thread, for the signal that is ending the run.
[[noreturn]] void AwaitEnd();

// Holds the signals back from its construction to its end; one that came meanwhile is acted
// on then.
class Hold
{
  public:
    Hold();
    ~Hold();
    Hold( const Hold& ) = delete;
    Hold& operator=( const Hold& ) = delete;

  private:
    sigset_t mPrevious;
};
}
