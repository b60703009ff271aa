// Value change dump: the 1-bit wires of a VCD file become channels; vectors, reals and other
// variables are passed over. x and z read as 0.
#include "Capture.h"
#include "CaptureBuilder.h"
#include "CaptureFile.h"
#include "TimeGrid.h"
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace
{
// Index u is the unit 10^-(3u) s. Timescale stores 3u as its decimals, and WriteVcd picks a unit
// the same way.
const char* const cUnits[] = { "s", "ms", "us", "ns", "ps", "fs" };

// Splits a text capture into whitespace-separated tokens across lines and keeps the line number of
// the latest token for error messages.
class Tokens
{
  public:
    Tokens( const std::string& path, std::istream& in ) : mPath( path ), mIn( in ) {}

    // Blank lines are skipped by looping until a token is read. clear() resets the stream's
    // end-of-input state, without which reading the next line's tokens would fail at once.
    bool Next( std::string& token )
    {
        while( !( mLine >> token ) )
        {
            std::string line;
            // The line being read is passed as mNumber + 1, so that a too-long line is reported at
            // its own number.
            if( !ReadCaptureLine( mIn, line, mPath, mNumber + 1 ) )
                return false;
            ++mNumber;
            mLine.clear();
            mLine.str( line );
        }
        return true;
    }
    size_t Line() const { return mNumber; }

  private:
    // This refers to the caller's string, so the string must outlive the Tokens object. VcdReader
    // declares mPath before mTokens, so mPath is built first.
    const std::string& mPath;
    std::istream& mIn;
    std::istringstream mLine;
    size_t mNumber = 0;
};

// One level set on one channel at a time stamp. Time 0 is the first stamp, and changes there
// become initial levels.
struct Change
{
    size_t time; // index into the times
    size_t channel;
    BitState level;
};

class VcdReader
{
  public:
    VcdReader( const std::string& path, std::istream& in ) : mPath( path ), mTokens( mPath, in ) {}

    // Dispatches each token on its first character. Tokens are never empty, so token[0] exists. A
    // scalar change such as "1!" gives the identifier "!" at high. x and z are read as low, like
    // 0.
    Capture Read( U64 sampleRate )
    {
        std::string token;
        while( mTokens.Next( token ) )
        {
            if( token[ 0 ] == '$' )
                Keyword( token );
            else if( token[ 0 ] == '#' )
                Time( token );
            else if( std::strchr( "01xXzZ", token[ 0 ] ) )
                Value( token.substr( 1 ), token[ 0 ] == '1' ? BIT_HIGH : BIT_LOW );
            else if( std::strchr( "bBrR", token[ 0 ] ) )
                Vector( token );
            else
                throw Error( "unexpected '" + token + "'" );
        }
        if( mNames.empty() )
            throw CaptureError( mPath + ": no 1-bit wires" );
        // A file with no time stamp still gets one time, so the grid has one sample and all
        // changes are initial levels.
        if( mTimes.empty() )
            mTimes.push_back( DecimalTime() );

        // grid.samples is indexed like mTimes, which is the index stored in each Change.
        const SampleGrid grid = PlaceOnGrid( mTimes, sampleRate );
        CaptureBuilder builder( mNames );
        for( const Change& change : mChanges )
        {
            if( change.time == 0 )
                builder.SetInitial( change.channel, change.level );
            else
                builder.Set( change.channel, grid.samples[ change.time ], change.level );
        }
        // The capture ends one sample after the last time stamp, so a trailing stamp with no
        // changes still lengthens it.
        Capture capture = builder.Finish( grid.sampleRate, grid.samples.back() + 1 );
        capture.triggerSample = grid.triggerSample;
        capture.source = mPath;
        return capture;
    }

  private:
    CaptureError Error( const std::string& what ) const { return LineError( mPath, mTokens.Line(), what ); }

    // Collects the tokens up to $end. Reaching the end of the file first is an error naming the
    // keyword.
    std::vector<std::string> Body( const std::string& keyword )
    {
        std::vector<std::string> body;
        std::string token;
        while( mTokens.Next( token ) )
        {
            if( token == "$end" )
                return body;
            body.push_back( token );
        }
        throw Error( keyword + " has no $end" );
    }

    // Other sections, such as $scope, $comment, $date and $upscope, are read to their $end and
    // dropped, so scopes do not enter channel names here.
    void Keyword( const std::string& keyword )
    {
        // These only frame value changes, which are read as they come.
        if( keyword == "$end" || keyword == "$dumpvars" || keyword == "$dumpall" || keyword == "$dumpon" ||
            keyword == "$dumpoff" )
            return;
        const std::vector<std::string> body = Body( keyword );
        if( keyword == "$timescale" )
            Timescale( body );
        else if( keyword == "$var" )
            Variable( body );
    }

    // The parts are joined, so "1 ns" and "1ns" read alike. For "10 us", the number is "10" and
    // the unit "us" (u = 2), giving mMultiplier 10 and mDecimals 6, that is, 10 × 10^-6 s.
    void Timescale( const std::vector<std::string>& body )
    {
        std::string text;
        for( const std::string& part : body )
            text += part;
        size_t digits = 0;
        while( digits < text.size() && std::isdigit( static_cast<unsigned char>( text[ digits ] ) ) )
            ++digits;
        const std::string number = text.substr( 0, digits ), unit = text.substr( digits );
        for( int u = 0; u < 6; ++u )
            if( unit == cUnits[ u ] && ( number == "1" || number == "10" || number == "100" ) )
            {
                mMultiplier = std::stoul( number );
                mDecimals = 3 * u;
                return;
            }
        throw Error( "timescale '" + text + "' is not 1, 10 or 100 s, ms, us, ns, ps or fs" );
    }

    // For example, "wire 1 ! scl" gives type, size, identifier and name. Every other variable's
    // identifier is remembered, so its changes are skipped instead of refused. One identifier
    // declared twice becomes two channels, and each change is applied to both.
    void Variable( const std::vector<std::string>& body )
    {
        if( body.size() < 4 )
            throw Error( "$var needs a type, a size, an identifier and a name" );
        const std::string& id = body[ 2 ];
        if( body[ 0 ] != "wire" || body[ 1 ] != "1" )
        {
            mOtherIds.insert( id );
            return;
        }
        std::string name = body[ 3 ];
        for( size_t i = 4; i < body.size(); ++i )
            name += body[ i ]; // a bit select such as "[0]"
        mWires[ id ].push_back( mNames.size() );
        mNames.push_back( name );
    }

    // At most 19 digits keeps std::stoull within a U64, since 19 nines is below 2^64. Equal
    // successive times are accepted, and only a decrease is refused.
    void Time( const std::string& token )
    {
        if( mMultiplier == 0 )
            throw Error( "a time comes before $timescale" );
        const std::string digits = token.substr( 1 );
        if( digits.empty() || digits.size() > 19 ||
            digits.find_first_not_of( "0123456789" ) != std::string::npos )
            throw Error( "'" + token + "' is not a time" );
        DecimalTime time;
        if( !ScaledDecimalTime( std::stoull( digits ), mMultiplier, mDecimals, time ) )
            throw Error( "time " + token + " is out of range" );
        if( !mTimes.empty() && time.units < mTimes.back().units )
            throw Error( "time " + token + " is earlier than the one before" );
        mTimes.push_back( time );
    }

    // A change's time is the latest stamp read. For example, "1!" before any stamp and "#0 1!"
    // both land at index 0, and "#0 1! #50 0!" puts the second change at index 1.
    void Value( const std::string& id, BitState level )
    {
        if( id.empty() )
            throw Error( "a value change without an identifier" );
        const auto wire = mWires.find( id );
        if( wire != mWires.end() )
        {
            // Changes before the first time belong to it: they are the levels at sample 0.
            const size_t time = mTimes.empty() ? 0 : mTimes.size() - 1;
            for( size_t channel : wire->second )
                mChanges.push_back( Change{ time, channel, level } );
        }
        else if( mOtherIds.count( id ) == 0 )
            throw Error( "unknown identifier '" + id + "'" );
    }

    // The identifier is the next token. "b0 !" or "b1 !" on a 1-bit wire is applied as a scalar
    // change. Longer vectors, reals, and values on non-wire identifiers are passed over once their
    // identifier is known.
    void Vector( const std::string& token )
    {
        std::string id;
        if( !mTokens.Next( id ) )
            throw Error( "'" + token + "' has no identifier" );
        const bool scalar = ( token[ 0 ] == 'b' || token[ 0 ] == 'B' ) && token.size() == 2;
        if( scalar && mWires.count( id ) )
            Value( id, token[ 1 ] == '1' ? BIT_HIGH : BIT_LOW );
        else if( mWires.count( id ) == 0 && mOtherIds.count( id ) == 0 )
            throw Error( "unknown identifier '" + id + "'" );
    }

    std::string mPath;
    Tokens mTokens;
    // Zero until $timescale is read. Time refuses stamps while it is zero.
    U64 mMultiplier = 0; // the timescale: mMultiplier * 10^-mDecimals s
    int mDecimals = 0;
    std::map<std::string, std::vector<size_t>> mWires; // identifier -> channels
    // Identifiers of declared variables that are not channels. Their value changes are ignored
    // rather than refused.
    std::set<std::string> mOtherIds;
    std::vector<std::string> mNames;
    std::vector<DecimalTime> mTimes;
    std::vector<Change> mChanges;
};

// Builds a base-94 identifier from the printable characters '!' to '~', lowest digit first. 0
// gives "!", 93 gives "~", and 94 gives "!" followed by a double quote.
std::string Identifier( size_t index )
{
    std::string id;
    do
    {
        id += char( '!' + index % 94 );
        index /= 94;
    } while( index != 0 );
    return id;
}
}

Capture ReadVcd( const std::string& path, U64 sampleRate )
{
    std::ifstream in = OpenCaptureFile( path );
    VcdReader reader( path, in );
    return reader.Read( sampleRate );
}

// decimals d gives the unit (d + 2) / 3 and the multiplier 10^(3·unit − d), so one timescale unit
// is 10^-d s. For d = 7: unit 3 is ns, multiplier[9 − 7] is "100", so the timescale is 100 ns.
// Time stamps written in steps of 10^-d s are therefore whole timescale units.
void WriteVcd( const Capture& capture, const std::string& path )
{
    std::ofstream out( path, std::ios::binary | std::ios::trunc );
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );

    // The timescale is the exact step where the rate allows one of 1 fs or coarser.
    const int decimals = ExactDecimals( capture.sampleRate, 15 );
    const int unit = ( decimals + 2 ) / 3;
    const char* const multiplier[] = { "1", "10", "100" };
    out << "$timescale " << multiplier[ unit * 3 - decimals ] << ' ' << cUnits[ unit ] << " $end\n";
    out << "$scope module capture $end\n";
    for( size_t c = 0; c < capture.channels.size(); ++c )
    {
        std::string name = capture.channels[ c ].name;
        // Whitespace would split the name into several tokens of $var. An empty name becomes "_",
        // because a $var needs four tokens, as Variable above requires.
        for( char& ch : name )
            if( std::isspace( static_cast<unsigned char>( ch ) ) )
                ch = '_';
        out << "$var wire 1 " << Identifier( c ) << ' ' << ( name.empty() ? "_" : name ) << " $end\n";
    }
    out << "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for( size_t c = 0; c < capture.channels.size(); ++c )
        out << ( capture.channels[ c ].initial == BIT_HIGH ? '1' : '0' ) << Identifier( c ) << '\n';
    out << "$end\n";

    // Every change, in time order; a final time marks the capture's last sample.
    std::map<U64, std::vector<size_t>> changes;
    for( size_t c = 0; c < capture.channels.size(); ++c )
        for( U64 sample : capture.channels[ c ].transitions )
            changes[ sample ].push_back( c );
    // An empty entry at the last sample writes a final stamp. A reader that ends a capture one
    // sample past its last stamp then gets the same endSample back.
    if( capture.endSample > 0 )
        changes[ capture.endSample - 1 ];
    std::vector<BitState> level;
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial );
    for( const auto& [ sample, channels ] : changes )
    {
        // Skipped because "#0" and its levels were already written under $dumpvars.
        if( sample == 0 && channels.empty() )
            continue;
        out << '#' << StepsToText( SampleToSteps( sample, capture.sampleRate, decimals ), 0 ) << '\n';
        for( size_t c : channels )
        {
            // Each transition flips the tracked level, starting from the initial level, and the
            // new level is written.
            level[ c ] = level[ c ] == BIT_HIGH ? BIT_LOW : BIT_HIGH;
            out << ( level[ c ] == BIT_HIGH ? '1' : '0' ) << Identifier( c ) << '\n';
        }
    }
    // Closing flushes, so a failed write is caught by this check rather than lost.
    out.close();
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
}
