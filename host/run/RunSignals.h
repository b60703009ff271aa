#pragma once
// What the program does when a signal ends it: removes the temporary files it has named, ends
// an open progress line, then dies of the signal. Around the final commit of the outputs,
// signals are held back so that a run ends with every output old or every output new.
#include <csignal>
#include <string>

namespace RunSignals
{
// Installs the handlers once (INT, TERM, HUP, PIPE, QUIT, ALRM, USR1, USR2).
void Install();
// A named temporary file to remove if a signal ends the run; answers its slot (-1: none free).
int Register( const std::string& path );
void Unregister( int slot );
// Removes every registered file (before an exit that skips destructors).
void RemoveAll();
// Whether standard error ends in an unterminated progress line.
void SetLineOpen( bool open );
bool LineOpen();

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
