/*
 * Compares decoder output files byte for byte and tallies rows of an export CSV and lines of
 * sigrok-cli's I2C annotation text. SameFile reads both files in 64 KiB blocks in lockstep.
 * SummarizeExport skips one header row and keys each row by the field between its first and second
 * commas. SummarizeI2cAnnotations counts lines that hold fixed substrings. A file that cannot be
 * opened makes SameFile false and gives summaries of all zeros.
 */
#include "OutputCheck.h"
#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace
{
bool Mentions( const std::string& line, const char* word )
{
    std::string lower = line;
    // The cast through unsigned char keeps std::tolower defined for bytes above 127, and the match
    // then ignores case.
    std::transform( lower.begin(), lower.end(), lower.begin(), []( unsigned char c ) { return char( std::tolower( c ) ); } );
    return lower.find( word ) != std::string::npos;
}
}

bool SameFile( const std::string& a, const std::string& b )
{
    std::ifstream first( a, std::ios::binary ), second( b, std::ios::binary );
    if( !first || !second )
        return false;
    std::vector<char> one( 1 << 16 ), two( 1 << 16 );
    for( ;; )
    {
        first.read( one.data(), std::streamsize( one.size() ) );
        second.read( two.data(), std::streamsize( two.size() ) );
        // Files of different lengths differ in gcount on some block, so they return false here.
        if( first.gcount() != second.gcount() || !std::equal( one.begin(), one.begin() + first.gcount(), two.begin() ) )
            return false;
        // Both reads reached the end together with equal data, so two empty files are also the
        // same.
        if( first.gcount() == 0 )
            return true;
    }
}

ExportSummary SummarizeExport( const std::string& path )
{
    ExportSummary summary;
    std::ifstream in( path );
    std::string line;
    std::getline( in, line ); // the header names "DDR Error" and "BT Error" columns
    while( std::getline( in, line ) )
    {
        const size_t first = line.find( ',' );
        const size_t second = first == std::string::npos ? first : line.find( ',', first + 1 );
        // The row "12,Private,x" counts under "Private". With no second comma the length wraps and
        // substr takes the rest of the line, and with no comma at all the whole line is the key.
        ++summary.frameTypes[ first == std::string::npos ? line : line.substr( first + 1, second - first - 1 ) ];
        ++summary.frames;
        // Any row holding "error" in any case counts, including the word inside longer words.
        if( Mentions( line, "error" ) )
            ++summary.errorRows;
    }
    return summary;
}

AnnotationSummary SummarizeI2cAnnotations( const std::string& path )
{
    AnnotationSummary summary;
    std::ifstream in( path );
    std::string line;
    while( std::getline( in, line ) )
    {
        ++summary.lines;
        if( line.find( "Address read" ) != std::string::npos || line.find( "Address write" ) != std::string::npos )
            ++summary.addresses;
        if( line.find( "Data read" ) != std::string::npos || line.find( "Data write" ) != std::string::npos )
            ++summary.data;
    }
    return summary;
}
