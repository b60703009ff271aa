#pragma once
// Settings string: a typed text form. Every entry names its type and length, so reading a
// foreign or truncated string fails cleanly instead of returning garbage.
#include "AnalyzerTypes.h"
#include <string>

class SimpleArchive
{
  public:
    SimpleArchive();
    ~SimpleArchive();

    void SetString( const char* archive_string );
    const char* GetString();

    bool operator<<( U64 data );
    bool operator<<( U32 data );
    bool operator<<( S64 data );
    bool operator<<( S32 data );
    bool operator<<( double data );
    bool operator<<( bool data );
    bool operator<<( const char* data );
    bool operator<<( const Channel& data );

    // A failed read leaves the target unchanged and answers false; the archive then stays failed.
    bool operator>>( U64& data );
    bool operator>>( U32& data );
    bool operator>>( S64& data );
    bool operator>>( S32& data );
    bool operator>>( double& data );
    bool operator>>( bool& data );
    bool operator>>( char const*& data ); // valid until the next read or SetString
    bool operator>>( Channel& data );

  private:
    bool Put( char type, const std::string& payload );
    bool Take( char type, std::string& payload );
    bool Fail();
    // Takes the next entry of the type and hands its payload to `accept`, which stores the
    // value only if it can parse it; fails the archive when either refuses.
    template <typename Accept>
    bool Read( char type, Accept accept );

    std::string mText;
    size_t mReadPos = 0;
    bool mFailed = false;
    std::string mLastText;
};
