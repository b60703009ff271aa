// Value change dump: the 1-bit scalar variables of a VCD file become channels, whatever their
// net or variable type (a simulator dumps a testbench's lines as reg or logic, a pulled-up line
// as tri1), named by their full hierarchical path ("top.i3c.scl"); vectors, integers, reals and
// events are passed over.
// 'z' reads as high (the bus lines are pulled up) and 'x' keeps the line's level.
#include "CaptureFile.h"
#include "CaptureReader.h"
#include "EdgeTimeline.h"
#include "TextScanner.h"
#include "TimeGrid.h"
#include "VcdIdentifiers.h"
#include <cctype>
#include <fstream>
#include <map>

namespace
{
const char* const cUnits[] = { "s", "ms", "us", "ns", "ps", "fs" };

// The types whose 1-bit variables carry a level.
bool ScalarType( std::string_view type )
{
    static const char* const cTypes[] = { "wire", "reg",   "logic",  "bit", "tri",   "tri0",    "tri1",   "triand",
                                          "trior", "trireg", "wand", "wor", "uwire", "supply0", "supply1" };
    for( const char* known : cTypes )
        if( type == known )
            return true;
    return false;
}

constexpr size_t cPassedOverShown = 10;

bool IsBlank( char c )
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Whitespace-separated tokens, each a view into the scanner's block: valid until the next one.
class Tokens
{
  public:
    explicit Tokens( TextScanner& text ) : mText( text ) {}

    bool Next( std::string_view& token )
    {
        for( ;; )
        {
            size_t i = 0;
            while( i < mRest.size() && IsBlank( mRest[ i ] ) )
                ++i;
            if( i < mRest.size() )
            {
                size_t end = i + 1;
                while( end < mRest.size() && !IsBlank( mRest[ end ] ) )
                    ++end;
                token = mRest.substr( i, end - i );
                mRest.remove_prefix( end );
                return true;
            }
            if( !mText.NextLine( mRest ) )
                return false;
        }
    }
    size_t Line() const { return mText.LineNumber(); }
    void Rewind()
    {
        mText.Rewind();
        mRest = {};
    }

  private:
    TextScanner& mText;
    std::string_view mRest;
};

class VcdReader : public CaptureReader
{
  public:
    VcdReader( const std::string& path, U64 sampleRate, const ChannelChooser& choose )
        : mText( path ), mTokens( mText ), mPath( path )
    {
        mSummary.source = path;
        mGrid = FirstPass( mSummary, sampleRate, choose, [ & ]( EdgeCounter& counter, bool first ) {
            // Only the first pass reads the declarations.
            mDeclaring = first ? &counter : nullptr;
            Pass( counter );
            mDeclaring = nullptr;
        } );
        mText.CheckUnchanged();
    }

    void Stream( const std::vector<size_t>& channels, TransitionSink& sink ) override
    {
        mText.Again( [ & ] {
            EdgeStreamer streamer( mSummary, channels, mGrid, sink, mReachedStep );
            Pass( streamer );
            streamer.Finish();
        } );
    }

  private:
    CaptureError Error( const std::string& what ) const { return LineError( mPath, mTokens.Line(), what ); }

    // One pass over the file; the first also reads the declarations and counts x and z.
    template <typename Timeline>
    void Pass( Timeline& timeline )
    {
        mTokens.Rewind();
        mScope.clear();
        mMultiplier = 0;
        mDeclarationsEnd = nullptr;
        bool anyTime = false, anyValue = false;
        TimeUnits last = 0;
        std::string_view token;
        while( mTokens.Next( token ) )
        {
            const char first = token[ 0 ];
            if( first == '#' )
            {
                const TimeUnits time = Time( token );
                if( anyTime && time < last )
                    throw Error( "time " + std::string( token ) + " is earlier than the one before" );
                anyTime = true;
                last = time;
                mDeclarationsEnd = mDeclarationsEnd != nullptr ? mDeclarationsEnd : "value changes";
                timeline.Time( time );
            }
            else if( first == '0' || first == '1' || first == 'x' || first == 'X' || first == 'z' || first == 'Z' )
            {
                token.remove_prefix( 1 );
                anyValue |= Value( timeline, token, first );
                mDeclarationsEnd = mDeclarationsEnd != nullptr ? mDeclarationsEnd : "value changes";
            }
            else if( first == '$' )
                Keyword( token );
            else if( first == 'b' || first == 'B' || first == 'r' || first == 'R' )
            {
                // The value's token is gone once the next is read: keep what a 1-bit wire needs.
                const bool scalar = ( first == 'b' || first == 'B' ) && token.size() == 2;
                const char level = scalar ? token[ 1 ] : '\0';
                mValue.assign( token );
                std::string_view id;
                if( !mTokens.Next( id ) )
                    throw Error( "'" + mValue + "' has no identifier" );
                const unsigned* channel = mIds.Find( id );
                if( channel == nullptr )
                    throw Error( "unknown identifier '" + std::string( id ) + "'" );
                if( scalar && *channel != VcdIdentifiers::cNoChannel )
                    anyValue |= Value( timeline, id, level );
                mDeclarationsEnd = mDeclarationsEnd != nullptr ? mDeclarationsEnd : "value changes";
            }
            else
                throw Error( "unexpected '" + std::string( token ) + "'" );
        }
        if( mSummary.channels.empty() )
            throw CaptureError( mPath + ": no 1-bit scalar variable to read as a channel" + PassedOver() );
        if( !anyValue )
            throw CaptureError( mPath + ": no value changes" );
        // Levels without any time are those of time 0.
        if( !anyTime )
            timeline.Time( 0 );
    }

    TimeUnits Time( std::string_view token ) const
    {
        if( mMultiplier == 0 )
            throw Error( "a time comes before $timescale" );
        const std::string_view digits = token.substr( 1 );
        U64 count = 0;
        if( digits.empty() || digits.size() > 19 )
            throw Error( "'" + std::string( token ) + "' is not a time" );
        for( char c : digits )
        {
            if( c < '0' || c > '9' )
                throw Error( "'" + std::string( token ) + "' is not a time" );
            count = count * 10 + U64( c - '0' );
        }
        DecimalTime time;
        if( !ScaledDecimalTime( count, mMultiplier, mDecimals, time ) )
            throw Error( "time " + std::string( token ) + " is out of range" );
        return time.units;
    }

    // A 1-bit value change; false for a variable that is passed over.
    template <typename Timeline>
    bool Value( Timeline& timeline, std::string_view id, char value )
    {
        if( id.empty() )
            throw Error( "a value change without an identifier" );
        const unsigned* first = mIds.Find( id );
        if( first == nullptr )
            throw Error( "unknown identifier '" + std::string( id ) + "'" );
        if( *first == VcdIdentifiers::cNoChannel )
            return false;
        if( value == 'x' || value == 'X' )
        {
            CountLevel( *first, &ChannelSummary::unknownLevels );
            return true;
        }
        if( value == 'z' || value == 'Z' )
            CountLevel( *first, &ChannelSummary::floatingLevels );
        const BitState level = value == '0' ? BIT_LOW : BIT_HIGH;
        for( unsigned channel = *first; channel != VcdIdentifiers::cNoChannel; channel = mNextAlias[ channel ] )
            timeline.Level( channel, level );
        return true;
    }

    // An 'x' or 'z' of the identifier's wires, counted in the first pass only.
    void CountLevel( unsigned first, U64 ChannelSummary::*count )
    {
        if( mDeclaring == nullptr )
            return;
        for( unsigned channel = first; channel != VcdIdentifiers::cNoChannel; channel = mNextAlias[ channel ] )
            ++( mSummary.channels[ channel ].*count );
    }

    void Keyword( std::string_view keyword )
    {
        // These only frame value changes, which are read as they come.
        if( keyword == "$end" || keyword == "$dumpvars" || keyword == "$dumpall" || keyword == "$dumpon" ||
            keyword == "$dumpoff" )
            return;
        const std::string name( keyword );
        // A wire declared once levels may have been given would read differently in each pass.
        if( name == "$var" && mDeclarationsEnd != nullptr )
            throw Error( "$var after " + std::string( mDeclarationsEnd ) + " (variables are declared before)" );
        if( name == "$enddefinitions" && mDeclarationsEnd == nullptr )
            mDeclarationsEnd = "$enddefinitions";
        const bool declaration = keyword == "$timescale" || keyword == "$scope" || keyword == "$upscope" || keyword == "$var";
        mBody.clear();
        std::string_view token;
        for( ;; )
        {
            if( !mTokens.Next( token ) )
                throw Error( name + " has no $end" );
            if( token == "$end" )
                break;
            if( declaration )
                mBody.emplace_back( token );
        }
        if( name == "$timescale" )
            Timescale();
        else if( name == "$scope" )
            mScope.push_back( mBody.size() >= 2 ? mBody[ 1 ] : std::string() );
        else if( name == "$upscope" && !mScope.empty() )
            mScope.pop_back();
        else if( name == "$var" && mDeclaring != nullptr )
            Variable();
    }

    void Timescale()
    {
        std::string text;
        for( const std::string& part : mBody )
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

    void Variable()
    {
        if( mBody.size() < 4 )
            throw Error( "$var needs a type, a size, an identifier and a name" );
        unsigned& first = mIds.Add( mBody[ 2 ] );
        if( !ScalarType( mBody[ 0 ] ) || mBody[ 1 ] != "1" )
        {
            if( mPassedOver.size() < cPassedOverShown )
                mPassedOver.push_back( DeclaredName() + " (" + mBody[ 0 ] + ", " + mBody[ 1 ] + " bit" +
                                       ( mBody[ 1 ] == "1" ? ")" : "s)" ) );
            ++mPassedOverCount;
            return;
        }
        // Wires sharing an identifier are one signal under several names.
        const unsigned channel = unsigned( mSummary.channels.size() );
        mNextAlias.push_back( VcdIdentifiers::cNoChannel );
        if( first == VcdIdentifiers::cNoChannel )
            first = channel;
        else
        {
            unsigned last = first;
            while( mNextAlias[ last ] != VcdIdentifiers::cNoChannel )
                last = mNextAlias[ last ];
            mNextAlias[ last ] = channel;
        }
        ChannelSummary summary;
        summary.name = DeclaredName();
        mSummary.channels.push_back( summary );
        mDeclaring->AddLine();
    }

    // The declared variable's full hierarchical name.
    std::string DeclaredName() const
    {
        std::string name;
        for( const std::string& scope : mScope )
            name += scope + ".";
        name += mBody[ 3 ];
        for( size_t i = 4; i < mBody.size(); ++i )
            name += mBody[ i ]; // a bit select such as "[0]"
        return name;
    }

    // For the error of a file without channels: what was declared instead.
    std::string PassedOver() const
    {
        if( mPassedOverCount == 0 )
            return " (it declares no variables)";
        std::string text = " (passed over: ";
        for( size_t i = 0; i < mPassedOver.size(); ++i )
            text += ( i == 0 ? "" : ", " ) + mPassedOver[ i ];
        if( mPassedOverCount > mPassedOver.size() )
            text += " and " + std::to_string( mPassedOverCount - mPassedOver.size() ) + " more";
        return text + ")";
    }

    TextScanner mText;
    Tokens mTokens;
    std::string mPath;
    EdgeCounter* mDeclaring = nullptr; // in the first pass, which reads the declarations
    std::string mValue;                // a vector's value, for a message
    VcdIdentifiers mIds;
    std::vector<unsigned> mNextAlias; // per channel, the next wire of its identifier
    std::vector<std::string> mScope;
    std::vector<std::string> mBody; // a declaration's tokens
    const char* mDeclarationsEnd = nullptr; // what ended the declarations, once something has
    std::vector<std::string> mPassedOver;   // the first variables that are not channels
    size_t mPassedOverCount = 0;
    U64 mMultiplier = 0;            // the timescale: mMultiplier * 10^-mDecimals s
    int mDecimals = 0;
    GridPlacer mGrid;
};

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

std::unique_ptr<CaptureReader> OpenVcd( const std::string& path, U64 sampleRate, const ChannelChooser& choose )
{
    return std::make_unique<VcdReader>( path, sampleRate, choose );
}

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
    // No scope: the wires' paths are then the capture's own channel names.
    for( size_t c = 0; c < capture.channels.size(); ++c )
    {
        std::string name = capture.channels[ c ].name;
        for( char& ch : name )
            if( std::isspace( static_cast<unsigned char>( ch ) ) )
                ch = '_';
        out << "$var wire 1 " << Identifier( c ) << ' ' << ( name.empty() ? "_" : name ) << " $end\n";
    }
    out << "$enddefinitions $end\n#0\n$dumpvars\n";
    for( size_t c = 0; c < capture.channels.size(); ++c )
        out << ( capture.channels[ c ].initial == BIT_HIGH ? '1' : '0' ) << Identifier( c ) << '\n';
    out << "$end\n";

    // Every change, in time order; a final time marks the capture's last sample.
    std::map<U64, std::vector<size_t>> changes;
    for( size_t c = 0; c < capture.channels.size(); ++c )
        for( U64 sample : capture.channels[ c ].transitions )
            changes[ sample ].push_back( c );
    if( capture.endSample > 0 )
        changes[ capture.endSample - 1 ];
    std::vector<BitState> level;
    for( const CaptureChannel& channel : capture.channels )
        level.push_back( channel.initial );
    for( const auto& [ sample, channels ] : changes )
    {
        if( sample == 0 && channels.empty() )
            continue;
        out << '#' << StepsToText( SampleToSteps( sample, capture.sampleRate, decimals ), 0 ) << '\n';
        for( size_t c : channels )
        {
            level[ c ] = level[ c ] == BIT_HIGH ? BIT_LOW : BIT_HIGH;
            out << ( level[ c ] == BIT_HIGH ? '1' : '0' ) << Identifier( c ) << '\n';
        }
    }
    out.close();
    if( !out )
        throw CaptureError( "cannot write '" + path + "'" );
}
