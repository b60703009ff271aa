#include "TextScanner.h"
#include "CaptureFile.h"
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
constexpr size_t cMaxLine = 1048576;
// The first pass's threads read at once, each into a block of its own: their reads are
// smaller, so that the pages their blocks take stay few.
constexpr size_t cRead = 1 << 20, cPartRead = 1 << 18;
// A whole longest line with its newline, plus a full read after it. Only the pages written are
// taken: lines much shorter than this leave most of it untouched.
constexpr size_t cCapacity = cMaxLine + 1 + cRead;

// Capture lines are short: sixteen bytes at a time where the processor compares them at once,
// else a word at a time, beat a call to memchr for each. `newlines` is the newline in every
// byte of a word.
const char* FindNewline( const char* p, const char* end, uint64_t newlines )
{
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi64x( static_cast<long long>( newlines ) );
    while( end - p >= 16 )
    {
        const __m128i bytes = _mm_loadu_si128( reinterpret_cast<const __m128i*>( p ) );
        const unsigned found = unsigned( _mm_movemask_epi8( _mm_cmpeq_epi8( bytes, wanted ) ) );
        if( found != 0 )
            return p + __builtin_ctz( found );
        p += 16;
    }
#endif
    constexpr uint64_t cLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const char newlineChar = char( newlines );
    while( end - p >= 8 )
    {
        uint64_t word;
        std::memcpy( &word, p, 8 );
        const uint64_t x = word ^ newlines;
        // The high bit of each byte that was a newline, exactly (no carries between bytes).
        const uint64_t found = ~( ( ( x & cLow7 ) + cLow7 ) | x | cLow7 );
        if( found != 0 )
            return p + __builtin_ctzll( found ) / 8;
        p += 8;
    }
    for( ; p < end; ++p )
        if( *p == newlineChar )
            return p;
    return nullptr;
}
}

void TextScanner::Unmap::operator()( char* buffer ) const
{
    munmap( buffer, cCapacity );
}

struct TextScanner::File
{
    explicit File( int fd ) : fd( fd ) {}
    ~File() { close( fd ); }
    const int fd;
};

TextScanner::TextScanner( const std::shared_ptr<const File>& file, const std::string& path, const FileStamp& stamp,
                          size_t read )
    : mPath( path ), mFile( file ), mRead( read ), mStamp( stamp )
{
    void* buffer = mmap( nullptr, cCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0 );
    if( buffer == MAP_FAILED )
        throw std::bad_alloc();
    mBuffer.reset( static_cast<char*>( buffer ) );
}

TextScanner::TextScanner( const std::string& path )
    : TextScanner( std::make_shared<const File>( OpenCaptureFd( path ) ), path, FileStamp(), cRead )
{
    mStamp = StampOf( mFile->fd, mPath );
}

TextScanner::~TextScanner() = default;

std::unique_ptr<TextScanner> TextScanner::Another() const
{
    std::unique_ptr<TextScanner> another( new TextScanner( mFile, mPath, mStamp, cPartRead ) );
    another->SetNewline( mNewline );
    return another;
}

void TextScanner::Rewind()
{
    mBegin = mEnd = 0;
    mAtEnd = false;
    mLineNumber = 0;
    mReadTo = 0;
    mLimit = ~0ULL;
}

void TextScanner::Range( unsigned long long begin, unsigned long long end )
{
    mBegin = mEnd = 0;
    mAtEnd = false;
    mLineNumber = 1; // not the file's first line: no byte-order mark to drop
    mReadTo = begin;
    mLimit = end;
}

size_t TextScanner::ReadAt( unsigned long long offset, char* buffer, size_t size ) const
{
    size_t got = 0;
    while( got < size )
    {
        const ssize_t n = pread( mFile->fd, buffer + got, size - got, off_t( offset + got ) );
        if( n < 0 && errno == EINTR )
            continue;
        if( n < 0 )
            throw CaptureError( mPath + ": read error (" + std::strerror( errno ) + ")" );
        if( n == 0 )
            break;
        got += size_t( n );
    }
    return got;
}

void TextScanner::CheckUnchanged() const
{
    if( !( StampOf( mFile->fd, mPath ) == mStamp ) )
        throw ChangedError( mPath );
}

bool TextScanner::Refill()
{
    if( mAtEnd )
        return false;
    std::memmove( mBuffer.get(), mBuffer.get() + mBegin, mEnd - mBegin );
    mEnd -= mBegin;
    mBegin = 0;
    for( ;; )
    {
        const size_t want = size_t( std::min<unsigned long long>( std::min( cCapacity - mEnd, mRead ), mLimit - mReadTo ) );
        const ssize_t got = want == 0 ? 0 : pread( mFile->fd, mBuffer.get() + mEnd, want, off_t( mReadTo ) );
        if( got < 0 && errno == EINTR )
            continue;
        if( got < 0 )
            throw CaptureError( mPath + ": read error (" + std::strerror( errno ) + ")" );
        mEnd += size_t( got );
        mReadTo += size_t( got );
        mAtEnd = got == 0;
        return got > 0;
    }
}

// The next `size` bytes as a line, and `consumed` bytes (the line and its newline) read.
inline bool TextScanner::Hand( std::string_view& line, size_t size, size_t consumed )
{
    line = std::string_view( mBuffer.get() + mBegin, size );
    mBegin += consumed;
    if( ++mLineNumber == 1 && line.substr( 0, 3 ) == "\xEF\xBB\xBF" )
        line.remove_prefix( 3 );
    return true;
}

bool TextScanner::NextLine( std::string_view& line )
{
    for( ;; )
    {
        const char* begin = mBuffer.get() + mBegin;
        const size_t available = mEnd - mBegin;
        const char* newline = FindNewline( begin, begin + available, mNewlines );
        if( newline != nullptr && size_t( newline - begin ) <= cMaxLine )
            return Hand( line, size_t( newline - begin ), size_t( newline - begin ) + 1 );
        if( available > cMaxLine )
            throw LineError( mPath, mLineNumber + 1,
                             "the line is longer than " + std::to_string( cMaxLine ) + " characters" );
        if( !Refill() )
        {
            // The last line, without a newline.
            if( mBegin == mEnd )
                return false;
            return Hand( line, mEnd - mBegin, mEnd - mBegin );
        }
    }
}
