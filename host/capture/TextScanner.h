#pragma once
// Reads a text capture line by line in large blocks, handing out each line in place (a view
// into the block, valid until the next call) so that no line is copied or allocated.
#include <memory>
#include <string>
#include <string_view>

class TextScanner
{
  public:
    // Opens the file (CaptureError when it cannot be opened or is not a regular file).
    explicit TextScanner( const std::string& path );
    ~TextScanner();
    TextScanner( const TextScanner& ) = delete;
    TextScanner& operator=( const TextScanner& ) = delete;

    const std::string& Path() const { return mPath; }
    // The next line without its newline; false at the end of the file. CaptureError for a line
    // longer than 1048576 characters: no capture has such lines (a binary file taken for text).
    bool NextLine( std::string_view& line );
    // The number of the line last handed out (1 for the first).
    size_t LineNumber() const { return mLineNumber; }
    // Back to the start of the file, for the next pass.
    void Rewind();

  private:
    bool Refill();

    std::string mPath;
    int mFd = -1;
    std::unique_ptr<char[]> mBuffer;
    size_t mBegin = 0, mEnd = 0; // the unread bytes
    bool mAtEnd = false;
    size_t mLineNumber = 0;
};
