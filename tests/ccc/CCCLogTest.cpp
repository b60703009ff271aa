// The debug-log lines of the CCC decoders, verbatim, from runs of i3c-decode in a HOME of their
// own (the log takes HOME once per process): over the example session, and over commands built
// to reach the lines whose spelling and spacing are their own. One-byte arguments are written
// as numbers.
#include "CCCExpect.h"
#include "Capture.h"
#include "DecodeLog.h"

namespace
{
using namespace ccctest;

// Each expected line in order, other lines between them allowed.
void ExpectInOrder( const std::vector<std::string>& log, const std::vector<std::string>& expected )
{
    // found counts expected lines matched so far. A log line can only match the next expected one,
    // so a line that appears but out of order is reported as absent.
    size_t found = 0;
    for( const std::string& line : log )
        if( found < expected.size() && line == expected[ found ] )
            ++found;
    // The message names the first expected line not reached; the lines after it were not checked.
    EXPECT_EQ( found, expected.size() ) << "missing from the log: " << ( found < expected.size() ? expected[ found ] : "" );
}

TEST( CCCLog, LinesAreWrittenAsTheyStand )
{
    // These are the lines of the example session's ENTDAA, SETNEWDA, DISEC and GETDCR commands.
    // The mixed spellings ENTDA and ENTDAA appear in the decoder's output and are matched as
    // written.
    std::vector<std::string> expected{
        "[InitializeAnalyzer] ENTDA - Init Broadcast ENTDAA state",
        "[CheckEvent] ENTDAA - Idle - Received START",
        "[CheckEvent] ENTDAA - FrameBegin - I3C Broadcast address",
        "[CheckEvent] ENTDA - FrameBegin - Next event is a Full Byte",
    };
    // ENTDAA writes one counter line per byte of a target's ID, BCR and DCR, counting 1 through 8.
    for( int count = 1; count <= 8; ++count )
        expected.push_back( "[CheckEvent] ENTDAA - Reading ID, BCR & DCR - Byte counter: " + std::to_string( count ) );
    expected.insert( expected.end(), {
                                         "[CheckEvent] ENTDAA - Assign 7-bit Dynamic Address to the target.",
                                         "[CheckEvent] ENTDA - FrameBegin - Next event is a STOP condition.",
                                         "[InitializeAnalyzer] Resetting Direct SETNEWDA state.",
                                         "[CheckEvent] SETNEWDA - Idle - Received START.",
                                         "[CheckEvent] SETNEWDA - Idle - Next event is a Full byte different to 0x7E.",
                                         "[CheckEvent] SETNEWDA - DecodingAddr - Received FullByte.",
                                         "[CheckEvent] SETNEWDA - AssigningAddress - Received FullByte.",
                                         "[CheckEvent] SETNEWDA - AssigningAddress - Next event is a STOP condition.",
                                         "[InitializeAnalyzer] D DISEC - Resetting Direct DISEC state.",
                                         "[CheckEvent] D DISEC - DecodingByte - Next event is a START condition.",
                                         "[InitializeAnalyzer] GETDCR - Resetting Direct GETDCR state.",
                                     } );
    // Building the path from I3C_SOURCE_DIR ties the example capture to the source tree rather
    // than to the working directory.
    ExpectInOrder( DecodeLog( ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv" ) ), expected );
}

// One command after another on one bus, each ended by a STOP, and the lines it must write.
struct LoggedCommand
{
    // The command code, written right after the broadcast address 0x7E.
    U8 code;
    // Bus traffic after the code and before the STOP that ExpectLogged adds.
    std::function<void( SdrWaveform& )> traffic;
    // Only the first character is tested, and the prefix is two characters long.
    std::vector<std::string> lines; // "I " for InitializeAnalyzer, "C " for CheckEvent
};

// Puts every command on one waveform, decodes it once at the given version and matches all
// expected lines in order. A decoder left in the wrong state by one command therefore shows up as
// misplaced lines for the next one.
void ExpectLogged( Version version, const std::vector<LoggedCommand>& commands )
{
    SCOPED_TRACE( "version " + std::to_string( version ) );
    SdrWaveform wave( cSampleRate, cScl );
    // Starts from an idle bus so the first START is seen as a fresh transition.
    wave.Idle();
    std::vector<std::string> expected;
    for( const LoggedCommand& command : commands )
    {
        // Each command opens as a CCC does: START, broadcast address 0x7E as a write, then the
        // code byte.
        wave.Start();
        wave.Address( 0x7E, false );
        wave.Write( command.code );
        command.traffic( wave );
        // A STOP after each command lets the next one begin from an idle bus.
        StopBus( wave );
        for( const std::string& line : command.lines )
            expected.push_back( ( line[ 0 ] == 'I' ? "[InitializeAnalyzer] " : "[CheckEvent] " ) + line.substr( 2 ) );
    }
    // The array is indexed by the enum value itself, so its order has to follow the enum's: V1_0
    // first through V1_2 last.
    const std::string versions[] = { "1.0", "1.1", "1.1.1", "1.2" };
    ExpectInOrder( DecodeLog( wave.ToCapture(), "--i3c-version " + versions[ version ] ), expected );
}

// A repeated START to target 0x30, then a single byte in the direction of the address: read when
// `read` is set, written otherwise.
void TargetAndByte( SdrWaveform& w, bool read, U8 byte )
{
    w.Start();
    w.Address( 0x30, read );
    if( read )
        w.Read( byte, false );
    else
        w.Write( byte );
}

TEST( CCCLog, IrregularLinesKeepTheirSpellingAndSpacing )
{
    // A single written byte after the code, where a decoder waits for either a defining byte or a
    // START.
    const auto aByte = []( SdrWaveform& w ) { w.Write( 0x33 ); };
    // A repeated START and the target 0x30 as a write, with no data after it.
    const auto restartAndTarget = []( SdrWaveform& w ) {
        w.Start();
        w.Address( 0x30, false );
    };
    // Run at 1.1.1 so that each code gets the decoder that version maps to it. Doubled spaces and
    // spellings such as "condiction", "Adrres" and "stated." are matched exactly as the decoders
    // write them.
    ExpectLogged(
        V1_1_1,
        {
            { 0x00, aByte,
              { "I ENEC - Resetting Broadcast ENEC state", "C B ENEC - Reading Enable/Disable Target Events Byte." } },
            { 0x01, aByte, { "I B DISEC - Resetting Broadcast DISEC state" } },
            { 0x0B, []( SdrWaveform& w ) { w.Write( 0xFD ); },
              { "C B ENTTM - DecTestModeByte - Error. Test mode byte expected but received 0x7E." } },
            { 0x03, aByte,
              { "I ENTAS - Resetting  Broadcast ENTAS state",
                "C ENTAS - Error. Start or Stop condiction expected but neither was decoded." } },
            { 0x06, restartAndTarget,
              { "I RSTDAA - Resetting  Broadcast RSTDAA state", "C RSTDAA - Start condition decoded." } },
            { 0x29, restartAndTarget,
              { "I SETAASA - Resetting  Broadcast SETAASA stated.", "C SETAASA - Start condition decoded." } },
            { 0x2C, aByte,
              { "I RSTGRPA - Resetting  Broadcast RSTGRPA state.",
                "C RSTGRPA - Error. Start or Stop condiction expected but neither was decoded." } },
            { 0x82, restartAndTarget,
              { "I D ENTAS - Resetting Direct ENTAS state.", "C D ENTAS - Idle - Received START.",
                "C D ENTAS - Idle - Next event is a Full byte different to 0x7E.",
                "C D ENTAS - DecTargetAddr - Received FullByte." } },
            { 0x86, aByte,
              { "I D RSTDAA - Resetting  Direct RSTDAA state", "C RSTDAA - Error. Start or Stop condition expected." } },
            { 0x9C, []( SdrWaveform& w ) { w.Address( 0x7E, false ); },
              { "C D RSTGRPA - Error. Target address expected but received 0x7E." } },
            { 0x9C, restartAndTarget,
              { "C D RSTGRPA - Start condition decoded.", "C D RSTGRPA - Target Address received." } },
            { 0x8E,
              []( SdrWaveform& w ) {
                  // GETBCR: the target is addressed for a read, then a START with the broadcast
                  // address arrives in place of the BCR byte. This reaches the DecodingBCR error
                  // line.
                  w.Start();
                  w.Address( 0x30, true );
                  w.Start();
                  w.Address( 0x7E, false );
              },
              { "I Resetting Direct GETBCR state.", "C GETBCR - DecodingBCR   - Error." } },
            { 0x8E,
              []( SdrWaveform& w ) {
                  // A complete GETBCR read followed by START and a 0x7E read reaches the
                  // completed-sequence line.
                  TargetAndByte( w, true, 0x03 );
                  w.Start();
                  w.Address( 0x7E, true );
              },
              { "C GETBCR - Idle - Start + I3C Broadcast Adrres -> Completed sequence." } },
            { 0x8F,
              []( SdrWaveform& w ) {
                  // The same ending for GETDCR; its expected lines include a reset line logged as
                  // a CheckEvent line.
                  TargetAndByte( w, true, 0x63 );
                  w.Start();
                  w.Address( 0x7E, true );
              },
              { "C GETDCR - Resetting Direct GETDCR state.",
                "C GETDCR - Idle - Start + I3C Broadcast Address -> Completed sequence." } },
            { 0x87, []( SdrWaveform& w ) { TargetAndByte( w, false, 0xFC ); },
              { "I Resetting Direct SETDASA state.",
                "C SETDASA - Assigning Address - Error. New target address expected but received 0x7E." } },
            { 0x9B, []( SdrWaveform& w ) { TargetAndByte( w, false, 0xFD ); },
              { "C SETGRPA - DecTargetAddres - Received FullByte.",
                "C SETGRPA - DecGroupAddress - Error. Group address expected but received 0x7E." } },
            { 0x91, []( SdrWaveform& w ) { TargetAndByte( w, true, 0xA4 ); },
              { "C GETACCCR - DecTargetAddressSent - Next event is a full byte.",
                "C GETACCCR - DecTargetAddressReceived - Next event is a STOP condition." } },
            { 0x07,
              []( SdrWaveform& w ) {
                  // After the ENTDAA code, a START to 0x50 rather than to 0x7E reaches the
                  // FrameBegin error line.
                  w.Start();
                  w.Address( 0x50, true );
              },
              { "C ENTDA - FrameBegin - Error" } },
            { 0x2D, []( SdrWaveform& w ) { w.Write( 0x23 ); },
              { "I B MLANE - Resetting Broadcast MLANE state.", "C B MLANE - DecDefiningByte.",
                "C B MLANE - DecDefiningByte - Next event is a STOP or START condition." } },
            { 0x9D,
              []( SdrWaveform& w ) {
                  // D MLANE: defining byte 0x23, then target 0x30 written 0x01, which the decoder
                  // logs as HDR-BT coding set to 1 for 0x30.
                  w.Write( 0x23 );
                  TargetAndByte( w, false, 0x01 );
              },
              { "C D MLANE - Received START.", "C D MLANE - Next event is a Full byte different to 0x7E",
                "C D MLANE - DecTargetAddress - Received FullByte", "C D MLANE - DecData.",
                "C D MLANE - HDR-BT coding for addr 0x30 set to 1.",
                "C D MLANE - DecData - Next event is a STOP condition." } },
            { 0xE5, restartAndTarget, { "C MIPI Reserved decoder - Start condition decoded." } },
        } );
    // Under 1.0, code 0x95 starts GETHDRCAP; from 1.1 on it starts GETCAPS. These lines therefore
    // need a separate decode at V1_0.
    ExpectLogged( V1_0, {
                            { 0x95, aByte, { "I GETHDRCAP - Resetting Direct GETHDRCAP state.", "C GETHDRCAP - Idle - Error." } },
                            { 0x95,
                              []( SdrWaveform& w ) {
                                  // After the target's read byte 0xFC, a written byte 0x05 reaches
                                  // the DecodingHDRCAP error line.
                                  TargetAndByte( w, true, 0xFC );
                                  w.Write( 0x05 );
                              },
                              { "C GETHDRCAP - DecodingHDRCAP - Received FullByte.",
                                "C GETHDRCAP - DecodingHDRCAP   - Error." } },
                        } );
}
}
