#pragma once
// A sigrok session's zip archive: entries found by name, the numbered sample chunks checked
// from the directory, and an entry's bytes read in large blocks with libzip's checks.
#include "Capture.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <zip.h>

struct SigrokEntry
{
    std::string name;
    zip_uint64_t index = 0, size = 0; // size: from the directory
};

class SigrokArchive
{
  public:
    // CaptureError when the file cannot be opened or is no zip.
    explicit SigrokArchive( const std::string& path );

    CaptureError Error( const std::string& what ) const { return CaptureError( mPath + ": " + what ); }
    // The entry, or false when the archive has none of that name.
    bool Find( const std::string& name, SigrokEntry& entry ) const;
    // The numbered chunks "<base>-1" .. "<base>-N", which must all be there and in that order
    // in the archive: a chunk missing or out of place would shift every sample after it.
    std::vector<SigrokEntry> NumberedChunks( const std::string& base ) const;

    // Hands the entry's bytes to `consume` in blocks of up to 1 MiB (with 8 readable bytes
    // after each). `consume` answers how many bytes at the block's end it has not used, to be
    // handed again before the next block, or SIZE_MAX to stop reading. A member whose data
    // ends early or fails its check is an error.
    using Consumer = std::function<size_t( const unsigned char* data, size_t size )>;
    void Read( const SigrokEntry& entry, const Consumer& consume );

  private:
    struct ZipCloser
    {
        void operator()( zip_t* zip ) const { zip_discard( zip ); }
    };
    zip_uint64_t Size( zip_uint64_t index, const std::string& name ) const;

    std::string mPath;
    std::unique_ptr<zip_t, ZipCloser> mZip;
    std::unique_ptr<unsigned char[]> mBuffer;
};
