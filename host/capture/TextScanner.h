#pragma once
// Reads a text capture line by line in large blocks, handing out each line in place (a view
// into the block, valid until the next call) so that no line is copied or allocated. A UTF-8
// byte-order mark before the first line is not part of it. Every pass and every thread reads
// the file as it was opened, by its descriptor: a file renamed over its path meanwhile is not
// read.
#include "CaptureFile.h"
#include <memory>
#include <string>
#include <string_view>

// Aligned to a cache line: threads reading at once each move their own scanner on, line by line.
class alignas( 64 ) TextScanner
{
  public:
    // Opens the file (CaptureError when it cannot be opened or is not a regular file).
    explicit TextScanner( const std::string& path );
    ~TextScanner();
    // Another reader of the same opened file, with a block of its own (smaller: a thread of a
    // split pass reads a part of the file), for reading at once with this one.
    std::unique_ptr<TextScanner> Another() const;
    TextScanner( const TextScanner& ) = delete;
    TextScanner& operator=( const TextScanner& ) = delete;

    const std::string& Path() const { return mPath; }
    // What ends a line: '\n' (also ending "\r\n"), or '\r' alone for a file that ends its
    // lines so (an old spreadsheet's). Kept by Another.
    char Newline() const { return mNewline; }
    void SetNewline( char newline )
    {
        mNewline = newline;
        mNewlines = 0x0101010101010101ULL * static_cast<unsigned char>( newline );
    }
    // The next line without its newline; false at the end of the file. CaptureError for a line
    // longer than 1048576 characters: no capture has such lines (a binary file taken for text).
    bool NextLine( std::string_view& line );
    // The number of the line last handed out (1 for the first).
    size_t LineNumber() const { return mLineNumber; }
    // Back to the start of the file, for the next pass.
    void Rewind();
    // Reads only the bytes from `begin` (a line's start) up to `end` from now on, for a reader
    // that splits the file among threads. Line numbers then count from that line.
    void Range( unsigned long long begin, unsigned long long end );
    // Where the next line starts in the file.
    unsigned long long Offset() const { return mReadTo - ( mEnd - mBegin ); }
    unsigned long long Size() const { return static_cast<unsigned long long>( mStamp.size ); }
    // Up to `size` bytes at `offset`, without moving the reading on; answers how many.
    size_t ReadAt( unsigned long long offset, char* buffer, size_t size ) const;
    // CaptureError ("the capture changed while it was read") when the file's size or
    // modification time is no longer what it was when it was opened.
    void CheckUnchanged() const;
    // Runs a pass after the first (`pass()`), checked on both sides; any error it meets in a
    // file changed since it was opened is reported as that change.
    template <typename Pass>
    void Again( Pass pass )
    {
        CheckUnchanged();
        try
        {
            pass();
        }
        catch( const CaptureError& )
        {
            CheckUnchanged();
            throw;
        }
        CheckUnchanged();
    }

  private:
    struct File;
    TextScanner( const std::shared_ptr<const File>& file, const std::string& path, const FileStamp& stamp, size_t read );
    bool Refill();
    bool Hand( std::string_view& line, size_t size, size_t consumed );

    std::string mPath;
    std::shared_ptr<const File> mFile; // its descriptor, closed with the last reader
    size_t mRead;                      // the most read at once
    // Mapped, not from the heap: a thread's arena would keep it after a split first pass, to be
    // counted again in the run's peak.
    struct Unmap
    {
        void operator()( char* buffer ) const;
    };
    std::unique_ptr<char, Unmap> mBuffer;
    size_t mBegin = 0, mEnd = 0; // the unread bytes
    bool mAtEnd = false;
    size_t mLineNumber = 0;
    char mNewline = '\n';
    unsigned long long mNewlines = 0x0A0A0A0A0A0A0A0AULL; // mNewline in every byte of a word
    unsigned long long mReadTo = 0, mLimit = ~0ULL; // the file's bytes read so far, and up to where
    FileStamp mStamp;
};
