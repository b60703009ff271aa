// The direct reads end to end: GETPID, GETSTATUS, GETCAPS (from 1.1) and GETMXDS. Per target a
// repeated START, its read address and the bytes it returns, each labelled by its position and
// by the defining byte that may follow the code.
#include "CCCDecodeLog.h"

namespace
{
using namespace ccctest;

// A reply byte's short and long text.
typedef std::pair<std::string, std::string> Labels;
// The labels of reply byte `index` (0 first) of value `v`, whose T-bit word is `eod`.
typedef std::function<Labels( size_t index, U8 v, const std::string& eod )> ReplyLabels;

Expected Reply( U8 v, bool more, const ReplyLabels& labels, size_t index )
{
    const Labels text = labels( index, v, more ? "nEOD" : "EOD" );
    return Byte( "DATA", v, Role::EndOfData, more, { Hex( v ), V( v ), text.first, text.second } );
}

Expected DefiningByte( U8 v, const Labels& text )
{
    return Byte( "DATA", v, Role::Parity, SdrWaveform::OddParityBit( v ) == 1, { Hex( v ), V( v ), text.first, text.second } );
}

std::string Digit( size_t n )
{
    return std::to_string( n );
}

// Labels numbered from `first` on: "<name><n>[v]" and "<name><n> byte [v] + eod".
ReplyLabels Numbered( const std::string& name, size_t first = 1 )
{
    return [ name, first ]( size_t i, U8 v, const std::string& eod ) {
        const std::string field = name + Digit( first + i );
        return Labels{ field + V( v ), field + " byte " + V( v ) + " + " + eod };
    };
}
// A reply byte past the last row a format names: plain read data.
const ReplyLabels cUnnamed = []( size_t, U8 v, const std::string& eod ) {
    return Labels{ "D" + V( v ) + "-" + eod, "DATA " + V( v ) + " - T-bit: " + eod };
};
const ReplyLabels cPid = []( size_t i, U8 v, const std::string& eod ) {
    const std::string name = "I3CxPID" + Digit( 5 - i );
    return Labels{ name, name + ": " + V( v ) + " + " + eod };
};
const ReplyLabels cStatus = []( size_t i, U8 v, const std::string& eod ) {
    const std::string name = "Byte " + Digit( i ) + " " + V( v ) + " + " + eod;
    return Labels{ name, "Status " + name };
};
const ReplyLabels cSpeeds = []( size_t i, U8 v, const std::string& ) {
    const Labels names[] = { { "MAX WRS", "Get Max Write Data Speed:" },
                             { "MAX RDS", "Get Max Read Data Speed:" },
                             { "MRT LSB", "Maximum Read Turnaround Time LSB:" },
                             { "MRT MB", "Maximum Read Turnaround Time MB:" },
                             { "MRT MSB", "Maximum Read Turnaround Time MSB:" } };
    return Labels{ names[ i ].first + V( v ), names[ i ].second + V( v ) };
};
ReplyLabels Same( const std::string& shortName, const std::string& longName, bool withEod )
{
    return [ = ]( size_t, U8 v, const std::string& eod ) {
        return Labels{ shortName + V( v ), longName + V( v ) + ( withEod ? " + " + eod : "" ) };
    };
}

struct ReadCase
{
    const char* name;
    U8 code;
    Version version;
    int definingByte; // -1: none
    Labels definingLabels;
    std::vector<U8> replies;
    ReplyLabels labels;
};

// The command, its defining byte if any, then per target a repeated START, the read address
// and the replies, the target's last one ending its data.
SdrWaveform ReadTraffic( const ReadCase& c, int targets )
{
    SdrWaveform wave = Command( c.code );
    if( c.definingByte >= 0 )
        wave.Write( U8( c.definingByte ) );
    for( int target = 0; target < targets; ++target )
    {
        wave.Start();
        wave.Address( U8( 0x30 + target ), true );
        for( size_t i = 0; i < c.replies.size(); ++i )
            wave.Read( c.replies[ i ], i + 1 < c.replies.size() );
    }
    return wave;
}

std::vector<Expected> ReadFrames( const ReadCase& c, int targets )
{
    std::vector<Expected> frames = CommandHeader();
    if( c.definingByte >= 0 )
        frames.push_back( DefiningByte( U8( c.definingByte ), c.definingLabels ) );
    for( int target = 0; target < targets; ++target )
    {
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Target( U8( 0x30 + target ), true ) );
        for( size_t i = 0; i < c.replies.size(); ++i )
            frames.push_back( Reply( c.replies[ i ], i + 1 < c.replies.size(), c.labels, i ) );
    }
    return frames;
}

const ReadCase cReads[] = {
    // A PID byte of 0xFC is data like any other.
    { "GETPID", 0x8D, V1_0, -1, {}, { 0x04, 0x6A, 0xFC, 0x00, 0x10, 0x21 }, cPid },
    { "GETPID 1.2", 0x8D, V1_2, -1, {}, { 0x07, 0x70, 0x12, 0x34, 0x56, 0x78 }, cPid },
    { "GETSTATUS", 0x90, V1_0, -1, {}, { 0x00, 0x42 }, cStatus },
    { "GETSTATUS PRECR", 0x90, V1_1, 0x91, { "PRECR" + V( 0x91 ), "PRECR " + V( 0x91 ) }, { 0x81, 0x02 }, cStatus },
    { "GETSTATUS TGTSTAT", 0x90, V1_2, 0x00, { "TGTSTAT" + V( 0x00 ), "TGTSTAT " + V( 0x00 ) }, { 0x20, 0x00 },
      cStatus },
    { "GETCAPS", 0x95, V1_1, -1, {}, { 0x01, 0xFD, 0x03, 0x04 }, Numbered( "GETCAP" ) },
    { "GETCAPS TGTCAPS", 0x95, V1_1_1, 0x00,
      { "DEF BYT" + V( 0x00 ), "Defining byte: TGTCAPS " + V( 0x00 ) + " + Parity EVEN" },
      { 0x11, 0x12, 0x13, 0x14 }, Numbered( "TGTCAPS" ) },
    { "GETCAPS TESTPAT", 0x95, V1_2, 0x5A,
      { "DEF BYT" + V( 0x5A ), "Defining byte: TESTPAT " + V( 0x5A ) + " + Parity EVEN" },
      { 0xA5, 0x5A }, Numbered( "TESTPAT" ) },
    { "GETCAPS CRCAPS", 0x95, V1_1, 0x91,
      { "DEF BYT" + V( 0x91 ), "Defining byte: CRCAPS " + V( 0x91 ) + " + Parity ODD" },
      { 0x01, 0x02 }, Numbered( "CRCAPS" ) },
    { "GETCAPS VTCAPS", 0x95, V1_1, 0x93,
      { "DEF BYT" + V( 0x93 ), "Defining byte: VTCAPS " + V( 0x93 ) + " + Parity EVEN" },
      { 0x07, 0x08 }, Numbered( "VTCAPS" ) },
    // Every DBGCAPS byte has the one label, however many come.
    { "GETCAPS DBGCAPS", 0x95, V1_1_1, 0xD7,
      { "DEF BYT" + V( 0xD7 ), "Defining byte: DBGCAPS " + V( 0xD7 ) + " + Parity EVEN" },
      { 0x01, 0x02, 0x03, 0x04, 0x05 }, Same( "DBCAPS", "DBGCAPS byte ", true ) },
    { "GETMXDS", 0x94, V1_0, -1, {}, { 0x01, 0x02 }, cSpeeds },
    { "GETMXDS with turnaround", 0x94, V1_1, -1, {}, { 0x01, 0x02, 0x10, 0x20, 0x30 }, cSpeeds },
    { "GETMXDS WRRDTURN", 0x94, V1_1, 0x00, { "WRRDTURN" + V( 0x00 ), "WRRDTURN " + V( 0x00 ) },
      { 0x01, 0x02, 0x10, 0x20, 0x30 }, Same( "DATA", "Data byte ", false ) },
    { "GETMXDS CRHDLY", 0x94, V1_2, 0x91, { "CRHDLY" + V( 0x91 ), "CRHDLY " + V( 0x91 ) }, { 0x05, 0x06 },
      Same( "CRHDLY1", "CRHDLY1 data byte ", false ) },
};

TEST( DirectReadCcc, EachTargetReturnsItsLabelledBytes )
{
    for( const ReadCase& c : cReads )
        for( int targets : { 1, 2 } )
        {
            SCOPED_TRACE( std::string( c.name ) + " for " + Digit( targets ) + " targets" );
            SdrWaveform wave = ReadTraffic( c, targets );
            StopBus( wave );
            const DecodeResult result = DecodeAs( wave, c.version );

            std::vector<Expected> frames = ReadFrames( c, targets );
            frames.push_back( Condition( "STOP" ) );
            ExpectFrames( result, frames );
            EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
            EXPECT_EQ( MarkerSamples( result, AnalyzerResults::Start ).size(), size_t( 1 + targets ) );
        }
}

// A repeated START and the broadcast address after a target's reply end the command; the SDR
// machine decodes the new header and the broadcast ENEC after it.
TEST( DirectReadCcc, BroadcastAddressAfterTheReplyEndsTheCommand )
{
    for( const ReadCase& c : cReads )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = ReadTraffic( c, 1 );
        wave.Start();
        wave.Address( 0x7E, false );
        wave.Write( 0x00 );
        wave.Write( 0x08 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<Expected> frames = ReadFrames( c, 1 );
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Broadcast( false ) );
        frames.push_back( TypeOnly( "CCC CMD" ) );
        frames.push_back( TypeOnly( "DATA" ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_EQ( result.bubbles[ frames.size() - 3 ].back(), "Broadcast ENEC [0x00]" );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// Bytes past the last row a format names are still shown, as plain read data, and the reply
// goes on until the bus ends it.
TEST( DirectReadCcc, RepliesPastTheFormatShowAsReadData )
{
    std::vector<U8> longReply( 257 );
    for( size_t i = 0; i < longReply.size(); ++i )
        longReply[ i ] = U8( i );
    const struct
    {
        ReadCase read;
        size_t named; // replies with a label of their own
    } cases[] = {
        { { "GETPID", 0x8D, V1_1, -1, {}, { 1, 2, 3, 4, 5, 6, 7, 8 }, cPid }, 6 },
        { { "GETSTATUS", 0x90, V1_1, -1, {}, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, cStatus }, 8 },
        { { "GETCAPS", 0x95, V1_1, -1, {}, { 1, 2, 3, 4, 5 }, Numbered( "GETCAP" ) }, 4 },
        { { "GETCAPS CRCAPS", 0x95, V1_1, 0x91,
            { "DEF BYT" + V( 0x91 ), "Defining byte: CRCAPS " + V( 0x91 ) + " + Parity ODD" }, { 1, 2, 3 },
            Numbered( "CRCAPS" ) },
          2 },
        { { "GETMXDS", 0x94, V1_1, -1, {}, { 1, 2, 3, 4, 5, 6 }, cSpeeds }, 5 },
        // The counts do not wrap: byte 256 is no defining byte, byte 257 no first reply byte.
        { { "GETPID, 257 bytes", 0x8D, V1_0, -1, {}, longReply, cPid }, 6 },
        { { "GETSTATUS, 257 bytes", 0x90, V1_1_1, -1, {}, longReply, cStatus }, 8 },
        { { "GETCAPS TGTCAPS, 257 bytes", 0x95, V1_2, 0x00,
            { "DEF BYT" + V( 0x00 ), "Defining byte: TGTCAPS " + V( 0x00 ) + " + Parity EVEN" }, longReply,
            Numbered( "TGTCAPS" ) },
          4 },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.read.name );
        ReadCase read = c.read;
        const ReplyLabels named = read.labels;
        const size_t count = c.named;
        read.labels = [ named, count ]( size_t i, U8 v, const std::string& eod ) {
            return i < count ? named( i, v, eod ) : cUnnamed( i, v, eod );
        };
        SdrWaveform wave = ReadTraffic( read, 1 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, read.version );

        std::vector<Expected> frames = ReadFrames( read, 1 );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// A target that offers more data after its last reply byte, and a repeated START: unless reads
// are presumed to be I2C, the SDR machine takes that START as the end of an aborted read and
// decodes the next target itself, as a private read.
TEST( DirectReadCcc, RepeatedStartAfterMoreDataLeavesTheCommandUnlessReadsAreI2c )
{
    for( const ReadCase* read : { &cReads[ 0 ], &cReads[ 5 ] } ) // GETPID, GETCAPS
        for( double readHeader : { 0.0, 1.0 } )
        {
            SCOPED_TRACE( std::string( read->name ) + ( readHeader == 1 ? " presuming I2C reads" : "" ) );
            SdrWaveform wave = Command( read->code );
            for( U8 target : { 0x30, 0x31 } )
            {
                wave.Start();
                wave.Address( target, true );
                for( U8 byte : read->replies )
                    wave.Read( byte, target == 0x30 );
            }
            StopBus( wave );
            SdrSettings settings;
            settings.version = read->version;
            settings.readHeader = readHeader;
            const DecodeResult result = DecodeSdr( wave, settings );

            std::vector<Expected> frames = CommandHeader();
            for( U8 target : { 0x30, 0x31 } )
            {
                frames.push_back( Condition( "R-START" ) );
                frames.push_back( Target( target, true ) );
                const bool ownReply = target == 0x30 || readHeader == 1;
                for( size_t i = 0; i < read->replies.size(); ++i )
                {
                    const bool more = target == 0x30;
                    frames.push_back( ownReply ? Reply( read->replies[ i ], more, read->labels, i )
                                               : Reply( read->replies[ i ], more, cUnnamed, i ) );
                }
            }
            frames.push_back( Condition( "STOP" ) );
            ExpectFrames( result, frames );
            EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
        }
}

// Steps of the traffic after the code.
void Restart( SdrWaveform& w )
{
    w.Start();
}
void ReadHeader( SdrWaveform& w )
{
    w.Start();
    w.Address( 0x30, true );
}
void Replies( SdrWaveform& w, int count, bool moreAfterLast = false )
{
    for( int i = 0; i < count; ++i )
        w.Read( U8( 0x40 + i ), i + 1 < count || moreAfterLast );
}

// What breaks a read; the X stands at the event passed last (the frame named, or within the
// traffic where that event has no frame).
TEST( DirectReadCcc, UnexpectedEventIsMarked )
{
    const struct
    {
        Version version;
        BrokenCase broken;
    } cases[] = {
        { V1_1, { "GETPID without repeated START", 0x8D, []( SdrWaveform& w ) { w.Address( 0x30, true ); },
                  { "STOP" }, 0 } },
        { V1_0, { "GETPID repeated START and STOP", 0x8D, Restart, { "R-START", "STOP" }, 3 } },
        // The read is cut short: the repeated START comes where the fourth PID byte belongs.
        { V1_1, { "GETPID cut short", 0x8D,
                  []( SdrWaveform& w ) {
                      ReadHeader( w );
                      Replies( w, 3 );
                      w.Start();
                      w.Address( 0x31, true );
                  },
                  { "R-START", "ADDRESS", "DATA", "DATA", "DATA", "DATA", "STOP" }, 0 } },
        { V1_0, { "GETSTATUS defining byte under 1.0", 0x90, []( SdrWaveform& w ) { w.Write( 0x00 ); }, { "STOP" }, 0 } },
        { V1_1, { "GETSTATUS unknown defining byte", 0x90, []( SdrWaveform& w ) { w.Write( 0x05 ); }, { "STOP" }, 0 } },
        // After a defining byte nothing is peeked behind the repeated START: the address step
        // refuses the broadcast address.
        { V1_1, { "GETSTATUS broadcast address after the defining byte", 0x90,
                  []( SdrWaveform& w ) {
                      w.Write( 0x91 );
                      w.Start();
                      w.Address( 0x7E, true );
                  },
                  { "DATA", "R-START", "STOP" }, 0 } },
        { V1_1_1, { "GETSTATUS status byte without repeated START", 0x90,
                    []( SdrWaveform& w ) {
                        w.Write( 0x00 );
                        w.Read( 0x01, false );
                    },
                    { "DATA", "STOP" }, 0 } },
        { V1_0, { "GETSTATUS repeated START and STOP", 0x90, Restart, { "R-START", "STOP" }, 3 } },
        { V1_1, { "GETCAPS unknown defining byte", 0x95, []( SdrWaveform& w ) { w.Write( 0x42 ); }, { "STOP" }, 0 } },
        // The START after a target's reply is taken; nothing but a target may follow it.
        { V1_2, { "GETCAPS second repeated START and STOP", 0x95,
                  []( SdrWaveform& w ) {
                      ReadHeader( w );
                      Replies( w, 1 );
                      w.Start();
                  },
                  { "R-START", "ADDRESS", "DATA", "R-START", "STOP" }, 6 } },
        { V1_0, { "GETMXDS byte under 1.0", 0x94, []( SdrWaveform& w ) { w.Write( 0x00 ); }, { "STOP" }, 0 } },
        { V1_1, { "GETMXDS unknown defining byte", 0x94, []( SdrWaveform& w ) { w.Write( 0x01 ); }, { "STOP" }, 0 } },
        { V1_1, { "GETMXDS byte after the defining byte", 0x94,
                  []( SdrWaveform& w ) {
                      w.Write( 0x00 );
                      w.Byte8( 0x61 );
                  },
                  { "DATA", "STOP" }, 0 } },
    };
    for( const auto& c : cases )
        ExpectBroken( c.broken, c.version );
}

// A status byte past the expected two is read on, and the look-ahead does not come again: the
// repeated START after it breaks the command.
TEST( DirectReadCcc, GetstatusReadsOnPastTheExpectedBytes )
{
    SdrWaveform wave = Command( 0x90 );
    ReadHeader( wave );
    Replies( wave, 3 );
    wave.Start();
    const U64 restart = wave.LastCondition();
    wave.Address( 0x31, true );
    StopBus( wave );
    const DecodeResult result = DecodeAs( wave, V1_1 );

    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Condition( "R-START" ) );
    frames.push_back( Target( 0x30, true ) );
    for( size_t i = 0; i < 3; ++i )
        frames.push_back( Reply( U8( 0x40 + i ), i < 2, cStatus, i ) );
    // The SDR machine, idle after the error, meets the address as a stray byte.
    frames.push_back( TypeOnly( "DATA" ) );
    frames.push_back( Condition( "STOP" ) );
    ExpectFrames( result, frames );
    EXPECT_EQ( MarkerSamples( result, AnalyzerResults::X ), std::vector<U64>{ restart } );
}

// An HDR exit pattern after a reply byte. GETCAPS and GETMXDS peek at it after every byte
// and break there (the X at that byte, the pattern then the SDR machine's); GETPID and
// GETSTATUS answer their look-ahead after the last byte with "more" and break at the pattern
// itself, which gets no frame.
TEST( DirectReadCcc, PatternAfterAReplyIsMarked )
{
    const struct
    {
        const char* name;
        U8 code;
        Version version;
        int replies;
        bool markedAtLastReply;
    } cases[] = {
        { "GETPID", 0x8D, V1_2, 6, false },
        { "GETSTATUS", 0x90, V1_0, 2, false },
        { "GETCAPS", 0x95, V1_1, 2, true },
        { "GETMXDS", 0x94, V1_0, 1, true },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        ReadHeader( wave );
        Replies( wave, c.replies );
        const U64 lastReply = wave.LastByteStart();
        wave.HdrExitPattern();
        const U64 pattern = wave.LastSclRise();
        wave.Stop(); // after a pattern, SDA rising alone
        wave.Idle();
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<std::string> types{ "START", "I3C BC ADDR", "CCC CMD", "R-START", "ADDRESS" };
        types.insert( types.end(), size_t( c.replies ), "DATA" );
        if( c.markedAtLastReply )
            types.push_back( "HDR EXIT" );
        types.push_back( "STOP" );
        ASSERT_EQ( TypeNames( result ), types );
        const std::vector<U64> errors = MarkerSamples( result, AnalyzerResults::X );
        ASSERT_EQ( errors.size(), 1u );
        if( c.markedAtLastReply )
        {
            EXPECT_EQ( errors[ 0 ], lastReply );
        }
        else
        {
            EXPECT_GT( errors[ 0 ], lastReply );
            EXPECT_LE( errors[ 0 ], pattern );
        }
    }
}

std::vector<std::string> Lines( std::vector<std::string> first, const std::vector<std::string>& then )
{
    first.insert( first.end(), then.begin(), then.end() );
    return first;
}

// GETPID's lines up to one target's sixth byte; its counter is written as a number.
std::vector<std::string> GetpidTarget()
{
    std::vector<std::string> lines{
        "[InitializeAnalyzer] GETPID - Resetting Direct GETPID state.",
        "[CheckEvent] GETPID - Idle - Received START.",
        "[CheckEvent] GETPID - Idle - Next event is a Full byte different to 0x7E.",
        "[CheckEvent] GETPID - DecodingAddr - Received FullByte.",
    };
    for( int count = 1; count <= 6; ++count )
        lines.push_back( "[CheckEvent] GETPID - DecodingPidData - Reading PIDs - Byte counter: " + Digit( size_t( count ) ) );
    return lines;
}

// The decoders' log lines as they stand; the byte counters and defining bytes are numbers.
TEST( DirectReadCcc, LogLinesAreWrittenAsTheyStand )
{
    const struct
    {
        const char* name;
        U8 code;
        const char* version;
        std::function<void( SdrWaveform& )> traffic;
        std::vector<std::string> lines;
    } cases[] = {
        { "GETPID", 0x8D, "1.0",
          []( SdrWaveform& w ) {
              ReadHeader( w );
              Replies( w, 6 );
          },
          Lines( GetpidTarget(), { "[CheckEvent] GETPID - DecodingPidData - Next event is a Stop condition." } ) },
        { "GETPID two targets, the broadcast address after the second", 0x8D, "1.1",
          []( SdrWaveform& w ) {
              ReadHeader( w );
              Replies( w, 6 );
              w.Start();
              w.Address( 0x7E, true );
          },
          Lines( GetpidTarget(),
                 { "[CheckEvent] GETPID - DecodingPidData - Next event is a Start condition.",
                   "[CheckEvent] GETPID - Idle - Received START.",
                   "[CheckEvent] GETPID - Idle - Start + I3C Broadcast Adrres -> Completed sequence." } ) },
        { "GETSTATUS PRECR", 0x90, "1.1",
          []( SdrWaveform& w ) {
              w.Write( 0x91 );
              ReadHeader( w );
              Replies( w, 2 );
          },
          { "[InitializeAnalyzer] GETSTATUS - Resetting Direct GETSTATUS state.",
            "[CheckEvent] GETSTATUS - Idle - Received defining byte - 0x91",
            "[CheckEvent] GETSTATUS - Start - Received START.",
            "[CheckEvent] GETSTATUS - ReadAddress - Received FullByte.",
            "[CheckEvent] GETSTATUS - Read status bytes - Byte counter:  1",
            "[CheckEvent] GETSTATUS - Read status bytes - Byte counter:  2",
            "[CheckEvent] GETSTATUS - Read status bytes - Next event is a Stop condition." } },
        { "GETSTATUS unknown defining byte", 0x90, "1.2", []( SdrWaveform& w ) { w.Write( 0x05 ); },
          { "[InitializeAnalyzer] GETSTATUS - Resetting Direct GETSTATUS state.",
            "[CheckEvent] GETSTATUS - Idle - Defining byte not implemented." } },
        // Both targets' repeated STARTs are logged from Start, the two lines after each as Idle.
        { "GETCAPS TESTPAT", 0x95, "1.1.1",
          []( SdrWaveform& w ) {
              w.Write( 0x5A );
              ReadHeader( w );
              Replies( w, 2 );
              w.Start();
              w.Address( 0x7E, false );
          },
          { "[InitializeAnalyzer] GETCAPS - Resetting Direct GETCAPS state.",
            "[CheckEvent] GETCAPS - Idle - Received defining byte - 0x5A",
            "[CheckEvent] GETCAPS - Start - Received START.",
            "[CheckEvent] GETCAPS - Idle - Next event is a Full byte different to 0x7E.",
            "[CheckEvent] GETCAPS - DecTargetAddress - Received FullByte.",
            "[CheckEvent] GETCAPS - Start - Received START.",
            "[CheckEvent] GETCAPS - Idle - Start + I3C Broadcast Adrres -> Completed sequence." } },
        { "GETCAPS reply cut by a pattern", 0x95, "1.1",
          []( SdrWaveform& w ) {
              ReadHeader( w );
              Replies( w, 1 );
              w.Start();
              w.Address( 0x31, true );
              w.Read( 0x01, true );
              w.HdrExitPattern();
          },
          { "[InitializeAnalyzer] GETCAPS - Resetting Direct GETCAPS state.",
            "[CheckEvent] GETCAPS - Idle - Received START.",
            "[CheckEvent] GETCAPS - Idle - Next event is a Full byte different to 0x7E.",
            "[CheckEvent] GETCAPS - DecTargetAddress - Received FullByte.",
            "[CheckEvent] GETCAPS - Start - Received START.",
            "[CheckEvent] GETCAPS - Idle - Next event is a Full byte different to 0x7E.",
            "[CheckEvent] GETCAPS - DecTargetAddress - Received FullByte." } },
        { "GETMXDS byte after the defining byte", 0x94, "1.2",
          []( SdrWaveform& w ) {
              w.Write( 0x00 );
              w.Byte8( 0x61 );
          },
          { "[InitializeAnalyzer] GETMXDS - Resetting Direct GETMXDS state.",
            "[CheckEvent] GETMXDS - Idle - Received defining byte - 0x0",
            "[CheckEvent] GETMXDS - Start - START condiction expected but not received." } },
        { "GETMXDS reply cut short", 0x94, "1.0",
          []( SdrWaveform& w ) {
              ReadHeader( w );
              w.HdrExitPattern();
          },
          { "[InitializeAnalyzer] GETMXDS - Resetting Direct GETMXDS state.",
            "[CheckEvent] GETMXDS - Idle - Received START.",
            "[CheckEvent] GETMXDS - Idle - Next event is a Full byte different to 0x7E.",
            "[CheckEvent] GETMXDS - ReadAddress - Received FullByte.",
            "[CheckEvent] GETMXDS - Read DATA BYTE - Error. Full byte expected but it was not received." } },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        c.traffic( wave );
        wave.Stop();
        wave.Idle();
        EXPECT_EQ( DecoderLines( DecodeLog( wave, c.version ) ), c.lines );
    }
}

// The error lines of the steps the routine-line cases above do not reach, each as it stands:
// the decoder's last line. Some refusals write no line of their own.
TEST( DirectReadCcc, ErrorLinesAreWrittenAsTheyStand )
{
    const struct
    {
        const char* name;
        U8 code;
        std::function<void( SdrWaveform& )> traffic;
        std::string line;
        const char* version = "1.1";
    } cases[] = {
        { "GETSTATUS byte under 1.0", 0x90, []( SdrWaveform& w ) { w.Write( 0x00 ); },
          "[InitializeAnalyzer] GETSTATUS - Resetting Direct GETSTATUS state.", "1.0" },
        { "GETMXDS byte under 1.0", 0x94, []( SdrWaveform& w ) { w.Write( 0x00 ); },
          "[InitializeAnalyzer] GETMXDS - Resetting Direct GETMXDS state.", "1.0" },
        { "GETCAPS repeated START and STOP", 0x95, Restart, "[CheckEvent] GETCAPS - Idle - Received START." },
        { "GETPID without repeated START", 0x8D, []( SdrWaveform& w ) { w.Address( 0x30, true ); },
          "[CheckEvent] GETPID - Idle - Error. Start condition expected but it was not received." },
        { "GETPID pattern after the sixth byte", 0x8D,
          []( SdrWaveform& w ) {
              ReadHeader( w );
              Replies( w, 6 );
              w.HdrExitPattern();
          },
          "[CheckEvent] GETPID - DecodingPidData - Error. Full byte expected but it was not received." },
        { "GETSTATUS broadcast address after the defining byte's repeated START", 0x90,
          []( SdrWaveform& w ) {
              w.Write( 0x00 );
              w.Start();
              w.Address( 0x7E, true );
          },
          "[CheckEvent] GETSTATUS - ReadAddress - Error. Current target address expected but received 0x7E." },
        { "GETSTATUS pattern after the defining byte's repeated START", 0x90,
          []( SdrWaveform& w ) {
              w.Write( 0x91 );
              w.Start();
              w.HdrRestartPattern();
          },
          "[CheckEvent] GETSTATUS - ReadAddress - Error." },
        { "GETSTATUS byte after the defining byte", 0x90,
          []( SdrWaveform& w ) {
              w.Write( 0x00 );
              w.Write( 0x30 );
          },
          "[CheckEvent] GETSTATUS - Start - START condiction expected but not received." },
        { "GETSTATUS pattern after the first status byte", 0x90,
          []( SdrWaveform& w ) {
              ReadHeader( w );
              Replies( w, 1 );
              w.HdrExitPattern();
          },
          "[CheckEvent] GETSTATUS - Read status bytes - Error. Full byte expected but it was not received." },
        { "GETCAPS unknown defining byte", 0x95, []( SdrWaveform& w ) { w.Write( 0x42 ); },
          "[CheckEvent] GETCAPS - Idle - Defining byte not implemented." },
        { "GETCAPS pattern after the address", 0x95,
          []( SdrWaveform& w ) {
              ReadHeader( w );
              w.HdrExitPattern();
          },
          "[CheckEvent] GETCAPS - Read DATA BYTE - Error. Full byte expected but it was not received." },
        { "GETMXDS unknown defining byte", 0x94, []( SdrWaveform& w ) { w.Write( 0x5A ); },
          "[CheckEvent] GETMXDS - Idle - Defining byte not implemented." },
        { "GETMXDS CRHDLY, then no repeated START", 0x94,
          []( SdrWaveform& w ) {
              w.Write( 0x91 );
              w.HdrExitPattern();
          },
          "[CheckEvent] GETMXDS - Start - START condiction expected but not received." },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( c.code );
        c.traffic( wave );
        wave.Stop();
        wave.Idle();
        ExpectLastDecoderLine( wave, c.version, c.line );
    }
}
}
