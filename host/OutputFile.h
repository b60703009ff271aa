#pragma once
// A file the program writes its results to, with every write checked: a full disk or a path
// that cannot be written is a HostError naming the file, never a silently short file.
#include <cstdio>
#include <string>

class OutputFile
{
  public:
    // Creates or empties the file now, so that a bad path fails before any decoding.
    explicit OutputFile( const std::string& path );
    ~OutputFile();
    OutputFile( const OutputFile& ) = delete;
    OutputFile& operator=( const OutputFile& ) = delete;

    // Writes the text and closes the file.
    void WriteAndClose( const std::string& text );

  private:
    std::string mPath;
    std::FILE* mFile = nullptr;
};

// Writes the text to standard output and flushes it.
void WriteStandardOutput( const std::string& text );
