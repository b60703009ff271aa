/*
 * Reads the text of a sigrok session's metadata. DeviceSection collects the key/value pairs of the
 * first "[device " section, and ParseSampleRate and ParseCount turn its values into numbers. Both
 * answer 0 for text they do not accept rather than throwing.
 */
#include "SigrokMetadata.h"
#include <cctype>
#include <sstream>

namespace
{
std::string Trim( const std::string& text )
{
    // A blank or all-whitespace line trims to empty, which the caller skips.
    const size_t first = text.find_first_not_of( " \t\r\n" );
    if( first == std::string::npos )
        return "";
    return text.substr( first, text.find_last_not_of( " \t\r\n" ) - first + 1 );
}
}

std::map<std::string, std::string> DeviceSection( const std::string& metadata )
{
    std::map<std::string, std::string> keys;
    std::istringstream in( metadata );
    std::string line;
    bool seenDevice = false;
    while( std::getline( in, line ) )
    {
        line = Trim( line );
        if( line.empty() || line[ 0 ] == ';' || line[ 0 ] == '#' )
            continue;
        if( line[ 0 ] == '[' )
        {
            // Only the first device section is read, so the next header after it ends the scan.
            // Headers before it just reset the flag, and keys outside any device section are
            // dropped. A repeated key keeps its last value.
            if( seenDevice )
                break;
            seenDevice = line.compare( 0, 8, "[device " ) == 0;
            continue;
        }
        const size_t equals = line.find( '=' );
        if( seenDevice && equals != std::string::npos )
            keys[ Trim( line.substr( 0, equals ) ) ] = Trim( line.substr( equals + 1 ) );
    }
    return keys;
}

U64 ParseSampleRate( const std::string& text )
{
    size_t i = 0;
    U64 whole = 0, fraction = 0, fractionScale = 1;
    bool digits = false;
    for( ; i < text.size() && std::isdigit( static_cast<unsigned char>( text[ i ] ) ); ++i, digits = true )
    {
        // Checking before each multiply keeps `whole` far below overflow, since at most one more
        // digit is added.
        if( whole > 100000000000ULL )
            return 0;
        whole = whole * 10 + U64( text[ i ] - '0' );
    }
    if( i < text.size() && text[ i ] == '.' )
        for( ++i; i < text.size() && std::isdigit( static_cast<unsigned char>( text[ i ] ) ); ++i, digits = true )
        {
            // At most nine fraction digits are read.
            if( fractionScale >= 1000000000ULL )
                return 0;
            fraction = fraction * 10 + U64( text[ i ] - '0' );
            fractionScale *= 10;
        }
    if( !digits )
        return 0;
    const std::string unit = Trim( text.substr( i ) );
    U64 scale = 0;
    if( unit.empty() || unit == "Hz" )
        scale = 1;
    else if( unit == "kHz" )
        scale = 1000;
    else if( unit == "MHz" )
        scale = 1000000;
    else if( unit == "GHz" )
        scale = 1000000000;
    // The halved bound leaves room to add the fraction part. A fraction that is not a whole number
    // of hertz is refused: "1.5 MHz" gives 5 * 1000000 / 10 = 1500000, while "1.5 Hz" gives a
    // remainder and answers 0.
    if( scale == 0 || whole > ~U64( 0 ) / scale / 2 || fraction * scale % fractionScale != 0 )
        return 0;
    return whole * scale + fraction * scale / fractionScale;
}

U64 ParseCount( const std::map<std::string, std::string>& keys, const std::string& key, U64 fallback )
{
    const auto found = keys.find( key );
    if( found == keys.end() )
        return fallback;
    const std::string& text = found->second;
    // Six digits at most keeps stoull from overflowing or throwing. Signs, spaces and empty values
    // give 0, unlike a missing key.
    if( text.empty() || text.size() > 6 || text.find_first_not_of( "0123456789" ) != std::string::npos )
        return 0;
    return std::stoull( text );
}
