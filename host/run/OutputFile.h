#pragma once
// A file the program writes its results to. It is written to a temporary file beside its
// destination and renamed into place only by Commit, when the whole run has succeeded: a run
// that fails leaves every existing file as it was. Every write is checked: a full disk or a
// path that cannot be written is a HostError naming the file, never a silently short file.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class OutputFile
{
  public:
    // Creates the temporary file now, so that a folder that cannot be written fails before
    // any decoding. An empty path means standard output (written at Commit).
    explicit OutputFile( const std::string& path );
    // Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile( const OutputFile& ) = delete;
    OutputFile& operator=( const OutputFile& ) = delete;

    // The temporary file, for a writer that opens it by name (the plug-in's export).
    const std::string& TemporaryPath() const { return mTemporary; }
    // Buffered, checked writes into the temporary file.
    void Write( const char* data, size_t size );
    void Write( const std::string& text ) { Write( text.data(), text.size() ); }
    // Flushes and closes the temporary file; later writes open it anew for appending.
    void Close();
    // Puts the temporary file in place of the destination (or copies it into a destination
    // that is not a regular file, such as standard output or /dev/null).
    void Commit();
    // Whether Commit renames (false: it copies, which can fail half-way).
    bool Renames() const { return mRename; }

    // Removes every temporary file not yet committed (before an exit that skips destructors).
    static void RemoveTemporaries();

  private:
    void Open( const char* mode );

    std::string mPath;      // the destination ("" for standard output)
    std::string mTarget;    // what is renamed over: the destination, its links followed
    std::string mTemporary;
    bool mRename = true;    // false: copied into the destination at Commit
    int mSlot = -1;         // its place in the list of temporaries to remove on a failure
    std::FILE* mFile = nullptr;
};

// Writes the text to standard output and flushes it.
void WriteStandardOutput( const std::string& text );

// Throws a HostError (exit code 2) when an output names the capture, or two outputs name one
// file (the same path, or the same device and inode). Outputs that are devices, such as
// /dev/null, may be named more than once. Empty paths are passed over.
void CheckOutputsAreDistinct( const std::string& capturePath, const std::vector<std::pair<std::string, std::string>>& outputs );
