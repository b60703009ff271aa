// DEFTGTS end to end in every version: a count, the active controller's description and one
// description per target, four bytes each (dynamic address, DCR, BCR and the static-address
// byte: 0x7E shifted left for the controller, the target's static address shifted left or 0x00
// for a target), every byte written by the controller.
#include "CCCDecodeLog.h"

namespace
{
using namespace ccctest;

// One description, in the order the controller writes its four bytes.
struct Description
{
    U8 dynamicAddress; // the byte, R/W position included
    U8 dcr;
    U8 bcr;
    // Written as a full byte; the expectations show it as the byte shifted right by one.
    U8 staticAddress;
};

// Dynamic address 0x08 goes on the bus as 0x10. The static byte 0xFC is 0x7E shifted left, the one
// value the decoder accepts from the controller.
const Description cController{ 0x08 << 1, 0xC6, 0x63, 0xFC };
// As controllers send them: one target with static address 0x50, one without.
const Description cTargets[] = { { 0x09 << 1, 0x44, 0x27, 0x50 << 1 }, { 0x0A << 1, 0x00, 0x06, 0x00 } };

// OddParityBit yields 1 or 0; the comparison turns it into the bool that Byte takes for the T-bit.
bool ParityBit( U8 v )
{
    return SdrWaveform::OddParityBit( v ) == 1;
}
// A data byte as the decoder shows it: hex, value, and the short and long names each followed by
// the value.
Expected Written( U8 v, const std::string& shortName, const std::string& longName )
{
    return Byte( "DATA", v, Role::Parity, ParityBit( v ), { Hex( v ), V( v ), shortName + V( v ), longName + V( v ) } );
}
// The 7-bit address is the byte shifted right, e.g. 0x12 shows as 0x09. The parity is still taken
// over the whole byte.
Expected WrittenAddress( U8 byte, const std::string& shortName, const std::string& longName )
{
    const std::string a = A7( byte >> 1 );
    return Byte( "ADDRESS", byte, Role::Parity, ParityBit( byte ), { Hex( byte >> 1, 7 ), a, shortName + a, longName + a } );
}

// The decoder takes the four bytes in this order, so any other order would fail the frame checks.
void Describe( SdrWaveform& wave, const Description& d )
{
    for( U8 byte : { d.dynamicAddress, d.dcr, d.bcr, d.staticAddress } )
        wave.Write( byte );
}

// The count is written as given and never tied to how many descriptions follow. targets must not
// exceed two, the length of cTargets.
SdrWaveform DeftgtsTraffic( U8 count, size_t targets )
{
    SdrWaveform wave = Command( 0x08 );
    wave.Write( count );
    Describe( wave, cController );
    for( size_t i = 0; i < targets; ++i )
        Describe( wave, cTargets[ i ] );
    return wave;
}

// Mirrors DeftgtsTraffic for the same arguments: header, count, the controller's four frames, then
// four per target.
std::vector<Expected> DeftgtsFrames( U8 count, size_t targets )
{
    std::vector<Expected> frames = CommandHeader();
    frames.push_back( Written( count, "COUNT ", "Count: number of targets or groups " ) );
    // This long text has no trailing space, so the address follows it directly. The expectation
    // pins the text as it stands.
    frames.push_back( WrittenAddress( cController.dynamicAddress, "DYN ADR", "Dynamic Address of Active Controller" ) );
    frames.push_back( Written( cController.dcr, "CNT DCR", "DCR type of Active Controller " ) );
    frames.push_back( Written( cController.bcr, "CNT BCR", "BCR type of Active Controller " ) );
    // The controller's static byte 0xFC is shown as address 0x7E.
    frames.push_back( WrittenAddress( cController.staticAddress, "STC ADR", "Static Address " ) );
    for( size_t i = 0; i < targets; ++i )
    {
        // Target frames use their own names, but the static-address frame shares the controller's
        // texts.
        frames.push_back( WrittenAddress( cTargets[ i ].dynamicAddress, "TGT ADR", "Target or Group Address " ) );
        frames.push_back( Written( cTargets[ i ].dcr, "TGT DCR", "DCR type Target or Group " ) );
        frames.push_back( Written( cTargets[ i ].bcr, "TGT BCR", "BCR type Target or Group " ) );
        frames.push_back( WrittenAddress( cTargets[ i ].staticAddress, "STC ADR", "Static Address " ) );
    }
    return frames;
}

// The command ends with the description the count names (a count of 0 as one of 1): the
// repeated START and private write after it are the SDR machine's.
TEST( Deftgts, TheCountEndsTheTargetDescriptions )
{
    const struct
    {
        Version version;
        U8 count;
        size_t targets;
    } cases[] = { { V1_0, 1, 1 }, { V1_1, 2, 2 }, { V1_1_1, 0, 1 }, { V1_2, 1, 1 } };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( "version " + std::to_string( c.version ) + " count " + std::to_string( c.count ) );
        SdrWaveform wave = DeftgtsTraffic( c.count, c.targets );
        // Had the command kept reading past the counted descriptions, this repeated START, write
        // to 0x31 and data byte would not show up as R-START, target and DATA.
        wave.Start();
        wave.Address( 0x31, false );
        wave.Write( 0x05 );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave, c.version );

        std::vector<Expected> frames = DeftgtsFrames( c.count, c.targets );
        frames.push_back( Condition( "R-START" ) );
        frames.push_back( Target( 0x31, false ) );
        // Only the type of this frame is checked.
        frames.push_back( TypeOnly( "DATA" ) );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// A STOP before the count is reached ends the command without an error.
TEST( Deftgts, StopBeforeTheCountIsReachedEndsTheCommand )
{
    for( size_t targets : { 0, 1 } )
    {
        SCOPED_TRACE( targets );
        // With no targets, count 0 is sent with the controller alone. With one target, count 2 is
        // sent, so the STOP comes one description early.
        SdrWaveform wave = DeftgtsTraffic( U8( targets == 0 ? 0 : 2 ), targets );
        StopBus( wave );
        const DecodeResult result = DecodeAs( wave );

        std::vector<Expected> frames = DeftgtsFrames( U8( targets == 0 ? 0 : 2 ), targets );
        frames.push_back( Condition( "STOP" ) );
        ExpectFrames( result, frames );
        EXPECT_TRUE( MarkerSamples( result, AnalyzerResults::X ).empty() );
    }
}

// Every byte after the code but the count is refused as 0xFC or 0xFD, but the controller's
// static address, which must be one of them; an event that is not a byte is refused anywhere.
TEST( Deftgts, UnexpectedEventIsMarked )
{
    // Count 1 and a valid controller description, the prefix for the cases that break a target
    // description.
    const auto controller = []( SdrWaveform& w ) {
        w.Write( 0x01 );
        Describe( w, cController );
    };
    const BrokenCase cases[] = {
        { "repeated START instead of the count", 0x08, []( SdrWaveform& w ) { w.Start(); w.Address( 0x31, false ); },
          { "DATA", "STOP" }, 0 },
        { "controller static address 0x10", 0x08,
          []( SdrWaveform& w ) {
              // 0x10 shifts to 0x08, not 0x7E. The rejected static byte gets no frame of its own,
              // so STOP follows the BCR frame.
              w.Write( 0x01 );
              Describe( w, { 0x08 << 1, 0xC6, 0x63, 0x10 } );
          },
          { "DATA", "ADDRESS", "DATA", "DATA", "STOP" }, 0 },
        { "controller static address 0x00", 0x08,
          []( SdrWaveform& w ) {
              // 0x00 is refused here, although a target may send it.
              w.Write( 0x01 );
              Describe( w, { 0x08 << 1, 0xC6, 0x63, 0x00 } );
          },
          { "DATA", "ADDRESS", "DATA", "DATA", "STOP" }, 0 },
        { "target static address 0xFC", 0x08,
          [ controller ]( SdrWaveform& w ) {
              controller( w );
              // The target's static byte 0xFC is refused. The frames end at its BCR.
              Describe( w, { 0x09 << 1, 0x44, 0x27, 0xFC } );
          },
          { "DATA", "ADDRESS", "DATA", "DATA", "ADDRESS", "ADDRESS", "DATA", "DATA", "STOP" }, 0 },
        { "controller DCR 0xFC", 0x08,
          []( SdrWaveform& w ) {
              w.Write( 0x01 );
              w.Write( 0x08 << 1 );
              // A DCR of 0xFC is refused at once, so only the count and the controller address are
              // framed.
              w.Write( 0xFC );
          },
          { "DATA", "ADDRESS", "STOP" }, 0 },
        { "target dynamic address 0xFD", 0x08,
          [ controller ]( SdrWaveform& w ) {
              controller( w );
              // 0xFD, in the place of the first target's dynamic address, is refused straight
              // after the controller's description.
              w.Write( 0xFD );
          },
          { "DATA", "ADDRESS", "DATA", "DATA", "ADDRESS", "STOP" }, 0 },
        // The repeated START gets no frame; the SDR machine, idle, takes the address as a stray byte.
        { "repeated START where the target BCR belongs", 0x08,
          [ controller ]( SdrWaveform& w ) {
              controller( w );
              w.Write( 0x09 << 1 );
              w.Write( 0x44 );
              // The repeated START lands where the target's BCR byte is expected.
              w.Start();
              w.Address( 0x31, false );
          },
          { "DATA", "ADDRESS", "DATA", "DATA", "ADDRESS", "ADDRESS", "DATA", "DATA", "STOP" }, 0 },
    };
    for( const BrokenCase& c : cases )
        ExpectBroken( c );
}

TEST( Deftgts, LogLinesAreWrittenAsTheyStand )
{
    // Lines written by the decoder for the count and the controller's first three bytes. Every
    // line is matched character for character, spelling of the state names included.
    const std::vector<std::string> controllerLines{
        "[InitializeAnalyzer] B DEFTGTS - Resetting Broadcast DEFTGTS state.",
        "[CheckEvent] B DEFTGTS - Header - Received FullByte",
        "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecDynAddress - Received FullByte",
        "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecDCR - Received FullByte",
        "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecBCR - Received FullByte",
    };
    const struct
    {
        const char* name;
        Description controller;
        bool withTarget;
        std::vector<std::string> lines;
    } cases[] = {
        { "a target", cController, true,
          { "[CheckEvent] B DEFTGTS - ActiveControllerDescription - DecStatAddress - Received FullByte",
            "[CheckEvent] B DEFTGTS - TargetsDescription - DecDynAddress - Received FullByte",
            "[CheckEvent] B DEFTGTS - TargetsDescription - DecDCR - Received FullByte",
            "[CheckEvent] B DEFTGTS - TargetsDescription - DecBCR - Received FullByte",
            "[CheckEvent] B DEFTGTS - TargetsDescription - DecStatAddress - Received FullByte" } },
        { "a controller static address that is not 0x7E", { 0x08 << 1, 0xC6, 0x63, 0x00 }, false,
          { "[CheckEvent] B DEFTGTS - ActiveControllerDescription - DecStatAddress - Error. 0x7E expected but not "
            "received." } },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( 0x08 );
        wave.Write( 0x01 );
        Describe( wave, c.controller );
        if( c.withTarget )
            Describe( wave, cTargets[ 0 ] );
        StopBus( wave );
        std::vector<std::string> lines = controllerLines;
        lines.insert( lines.end(), c.lines.begin(), c.lines.end() );
        // The decoder's lines under version 1.2 must equal the prefix plus the case's lines
        // exactly, so an extra or missing line fails.
        EXPECT_EQ( DecoderLines( DecodeLog( wave, "1.2" ) ), lines );
    }
}

// The error lines, lines A to C of either description and the header's, each as it stands: the
// decoder's last line.
TEST( Deftgts, ErrorLinesAreWrittenAsTheyStand )
{
    // Count 1, the controller address byte 0x10, DCR, BCR and the required static byte 0xFC.
    // Written whole before each target case.
    const std::vector<U8> controller{ 0x01, 0x08 << 1, 0xC6, 0x63, 0xFC };
    const struct
    {
        const char* name;
        bool target; // the controller's description comes first
        std::vector<U8> bytes;
        bool restart; // then a repeated START
        std::string line;
    } cases[] = {
        { "repeated START at the count", false, {}, true, "[CheckEvent] B DEFTGTS - Header - Error" },
        { "controller address 0xFC", false, { 0x01, 0xFC }, false,
          "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecDynAddress - Error. Current controller address "
          "expected but received 0x7E." },
        { "repeated START at the controller address", false, { 0x01 }, true,
          "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecDynAddress - Error" },
        { "repeated START at the controller DCR", false, { 0x01, 0x10 }, true,
          "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecDCR - Error." },
        { "controller BCR 0xFD", false, { 0x01, 0x10, 0xC6, 0xFD }, false,
          "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecBCR - Error. Current controller BCR expected "
          "but received 0x7E." },
        { "repeated START at the controller static address", false, { 0x01, 0x10, 0xC6, 0x63 }, true,
          "[CheckEvent] B DEFTGTS - ActiveCotrollerDescription - DecStatAddress - Error" },
        { "repeated START at the target address", true, {}, true,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecDynAddress - Error" },
        { "target address 0xFD", true, { 0xFD }, false,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecDynAddress - Error. Current controller address expected "
          "but received 0x7E." },
        { "target DCR 0xFC", true, { 0x12, 0xFC }, false,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecDCR - Error. Current controller DCR expected but received "
          "0x7E." },
        { "repeated START at the target BCR", true, { 0x12, 0x44 }, true,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecBCR - Error." },
        { "target BCR 0xFC", true, { 0x12, 0x44, 0xFC }, false,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecBCR - Error. Current controller BCR expected but received "
          "0x7E." },
        { "repeated START at the target static address", true, { 0x12, 0x44, 0x27 }, true,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecStatAddress - Error" },
        { "target static address 0xFD", true, { 0x12, 0x44, 0x27, 0xFD }, false,
          "[CheckEvent] B DEFTGTS - TargetsDescription - DecStatAddress - Error. Target static address expected but "
          "received 0x7E." },
    };
    for( const auto& c : cases )
    {
        SCOPED_TRACE( c.name );
        SdrWaveform wave = Command( 0x08 );
        // For target cases, the bytes that follow continue at the first target description.
        if( c.target )
            for( U8 byte : controller )
                wave.Write( byte );
        for( U8 byte : c.bytes )
            wave.Write( byte );
        // The repeated START and the write to 0x31 fall where the next byte of the case belongs.
        if( c.restart )
        {
            wave.Start();
            wave.Address( 0x31, false );
        }
        StopBus( wave );
        // Only the last line the decoder writes under 1.1.1 is compared.
        ExpectLastDecoderLine( wave, "1.1.1", c.line );
    }
}
}
