/*
 * Collects text in a 1 MiB buffer and passes it to the file with one fwrite per buffer load. The
 * string and number overloads of Put both go through Put(char). A failed fwrite is only noted, and
 * Close reports it by throwing. The destructor closes the file without flushing, so output is
 * complete only after Close.
 */
#pragma once
// A text file for the capture writers, buffered here: tens of millions of rows, with no
// formatting or locking call per character.
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

class TextFile
{
  public:
    explicit TextFile( const std::string& path ) : mPath( path ), mFile( std::fopen( path.c_str(), "wb" ) )
    {
        if( mFile == nullptr )
            throw std::runtime_error( "cannot write '" + path + "'" );
        mBuffer.reserve( cBufferSize );
    }
    ~TextFile()
    {
        if( mFile != nullptr )
            std::fclose( mFile );
    }
    TextFile( const TextFile& ) = delete;
    TextFile& operator=( const TextFile& ) = delete;

    void Put( char c )
    {
        mBuffer.push_back( c );
        if( mBuffer.size() >= cBufferSize )
            Flush();
    }
    void Put( const char* text )
    {
        while( *text != '\0' )
            Put( *text++ );
    }
    // `value` in decimal, at least `width` digits (zero-padded).
    void Put( uint64_t value, int width = 1 )
    {
        // Digits are stored lowest first and then emitted in reverse. Put(7, 3) stores "700" and
        // writes "007".
        char digits[ 24 ];
        int n = 0;
        do
        {
            digits[ n++ ] = char( '0' + value % 10 );
            value /= 10;
        } while( value != 0 || n < width );
        while( n > 0 )
            Put( digits[ --n ] );
    }

    void Close()
    {
        Flush();
        const bool closed = std::fclose( mFile ) == 0;
        mFile = nullptr;
        // mFile is cleared first so that the destructor does not close the file a second time,
        // even when this throws.
        if( mFailed || !closed )
            throw std::runtime_error( "cannot write '" + mPath + "'" );
    }

  private:
    static constexpr size_t cBufferSize = size_t( 1 ) << 20;

    void Flush()
    {
        // A short write is only recorded, and the buffer is dropped anyway so that later Puts go
        // on.
        if( std::fwrite( mBuffer.data(), 1, mBuffer.size(), mFile ) != mBuffer.size() )
            mFailed = true;
        mBuffer.clear();
    }

    std::string mPath;
    std::FILE* mFile;
    std::vector<char> mBuffer;
    bool mFailed = false;
};
