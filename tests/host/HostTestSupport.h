#pragma once
// Helpers of the host tests: a scratch folder, small files and capture comparison.
#include "Capture.h"
#include <string>
#include <utility>
#include <vector>

inline const std::string cExportHeader =
    "Index,Frame Type,Time [s],T-bit,W/R,Parity,Data,Info,DDR Preamble Value,DDR Data,DDR Parity Value,DDR R/W,"
    "DDR Info,DDR Error,BT Block,BT Data,BT Info,BT Error";

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder
{
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder( const ScratchFolder& ) = delete;
    ScratchFolder& operator=( const ScratchFolder& ) = delete;

    std::string Path( const std::string& name ) const { return mPath + "/" + name; }
    // Writes the text into a file of the folder and answers its path.
    std::string Write( const std::string& name, const std::string& text ) const;

  private:
    std::string mPath;
};

std::string ReadFile( const std::string& path );
// Sets or clears a file's or folder's append-only or immutable flag (FS_APPEND_FL,
// FS_IMMUTABLE_FL); false where it cannot be set here.
bool SetFileFlag( const std::string& path, int flag, bool on );
// A 1 MHz private write of 0x42 to 0x52, sampled at the rate, SDA changing `sdaDelay` of the way
// into each SCL-low phase.
Capture OneByteWrite( U64 sampleRate, double sdaDelay = 0.5 );
// About 20 MB of SDR transfers as a change-list, written into the folder as cap.csv: its first
// pass is split, its second read in chunks, and its export made in blocks. Answers its path.
std::string LargeCsv( const ScratchFolder& folder );
// A folder an ordinary user may write into.
void OpenToAll( const ScratchFolder& folder );
// The ordinary user may not reach the build or the sources (a checkout in a private folder):
// the program and the libraries beside it are copied into the folder; answers the program.
std::string ProgramForAll( const ScratchFolder& folder );
// The text with every `from` replaced by `to`.
std::string Replace( std::string text, const std::string& from, const std::string& to );
void ExpectSameCapture( const Capture& expected, const Capture& actual );

// sigrok session files, written with libzip as sigrok does.
// stored: entries uncompressed, so that a test can find and damage their bytes in the file.
void WriteZip( const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
               bool stored = false );
// The capture as a session: probe N is channel N-1, samples in entries of `chunkSamples` each.
void WriteSigrokSession( const Capture& capture, const std::string& path, unsigned unitSize = 1,
                         size_t chunkSamples = 1000 );
