#pragma once
// What the program does when a signal ends it: removes the temporary files it has named, ends
// an open progress line, then dies of the signal. Around the renames of the final commit of
// the outputs, signals are held back so that a run ends with every renamed output old or every
// one new; while a mounted output is written in place after them, a signal ends the run at once.
#include <csignal>
#include <functional>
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
// Runs `work` on a thread of its own that holds the signals back, and waits for it here with
// them open: a signal ends the run at once even while `work` is inside a call the file system
// does not answer (a stalled FUSE or network mount), as the process's end takes that thread
// with it, where a thread that acts on the signal itself waits for the call to return first.
// Rethrows what `work` throws.
void Interruptible( const std::function<void()>& work );
// A line to say on standard error, after the progress line's end, should a signal end the run
// from now on; "" for none.
void SayIfEnded( const std::string& line );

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
