// The debug-log lines of ENDXFER, SETBUSCON, RSTACT, DEFGRPA, the transfer-length and the
// exchange-timing decoders, verbatim and complete: one bus of commands per version, each ended
// by a STOP, and every line its decoders write, with their own spelling, spacing and stops.
#include "CCCDecodeLog.h"

namespace
{
using namespace ccctest;

// One command of a logged bus: the bytes after its code and the decoder lines it must produce, in
// the order they are written.
struct LoggedCommand
{
    // Written right after the broadcast address 0x7E, so it selects which CCC decoder runs for
    // this part of the bus.
    U8 code;
    // Writes everything after the code. The STOP that ends the command is added by ExpectLines,
    // not here.
    std::function<void( SdrWaveform& )> traffic;
    std::vector<std::string> lines; // "I " for InitializeAnalyzer, "C " for CheckEvent
};

// Lays all commands one after another on a single waveform and gathers their expected lines in the
// same order. Comparing the whole list therefore checks both the text and the order of lines
// across commands.
void ExpectLines( const char* version, const std::vector<LoggedCommand>& commands )
{
    // Names the version on any failure, since both version buses run in the same test.
    SCOPED_TRACE( version );
    SdrWaveform wave( cSampleRate, cScl );
    wave.Idle();
    std::vector<std::string> expected;
    for( const LoggedCommand& command : commands )
    {
        // Each command opens with its own START, after the previous command's STOP.
        wave.Start();
        wave.Address( 0x7E, false );
        wave.Write( command.code );
        command.traffic( wave );
        // The STOP closes each command, so its decoder's last line comes before the next command's
        // reset line.
        StopBus( wave );
        // Any tag other than "I" maps to CheckEvent. For example, "C B SETMWL - DecMsb - Received
        // FullByte." becomes "[CheckEvent] B SETMWL - DecMsb - Received FullByte.".
        for( const std::string& line : command.lines )
            expected.push_back( ( line[ 0 ] == 'I' ? "[InitializeAnalyzer] " : "[CheckEvent] " ) + line.substr( 2 ) );
    }
    // Exact equality: a missing, extra or reordered line in any command fails the whole version.
    EXPECT_EQ( DecoderLines( DecodeLog( wave, version ) ), expected );
}

// Per target: a repeated START and its address.
void To( SdrWaveform& w, U8 target, bool read )
{
    // No STOP before it, so the decoder sees a repeated START inside the running command.
    w.Start();
    w.Address( target, read );
}

TEST( PayloadCccLog, EveryLineAsItStands )
{
    // Each call builds a whole bus for one version. In the SETBUSCON case below, 0xFD shifted
    // right once is 0x7E, the broadcast address, and that is the value its error line reports.
    ExpectLines(
        "1.1",
        {
            // The data byte is over before the HDR exit, which then comes back to its step.
            { 0x12,
              []( SdrWaveform& w ) {
                  // Broadcast ENDXFER: 0x01 is the defining byte and 0x5A the data byte, each
                  // logged in its own step before the pattern's error line.
                  w.Write( 0x01 );
                  w.Write( 0x5A );
                  w.HdrExitPattern();
              },
              { "I B ENDXFER - Resetting Broadcast ENDXFER state.", "C B ENDXFER - DecDefByte - Received FullByte",
                "C B ENDXFER - DecDefByte - Next event is a FullByte.",
                "C B ENDXFER - DecodingData - Received FullByte", "C B ENDXFER - DecodingData - Erro" } },
            { 0x92,
              []( SdrWaveform& w ) {
                  // Direct ENDXFER: defining byte 0x01, a write to target 0x30, then data byte
                  // 0x02. The STOP that follows is logged from DecodingData.
                  w.Write( 0x01 );
                  To( w, 0x30, false );
                  w.Write( 0x02 );
              },
              { "I D ENDXFER - Resetting Direct ENDXFER state.", "C D ENDXFER - DecDefByte - Received FullByte",
                "C D ENDXFER - Idle - Received START",
                "C D ENDXFER - Idle - Next event is a Full byte different to 0x7E",
                "C D ENDXFER - DecodingAddr - Received FullByte", "C D ENDXFER - DecodingByte - Received FullByte",
                "C D ENDXFER - DecodingData - Next event is a STOP condition" } },
            { 0x0C,
              []( SdrWaveform& w ) { w.Write( 0xFD ); },
              { "I SETBUSCON - Resetting Broadcast SETBUSCON state.",
                "C SETBUSCON - DecContext - Error. Context byte expected but received 0x7E." } },
            { 0x2A,
              []( SdrWaveform& w ) { w.Write( 0x02 ); },
              { "I B RSTACT - Resetting Broadcast RSTACT state.", "C B RSTACT - Defining Byte." } },
            { 0x9A,
              []( SdrWaveform& w ) {
                  // Direct RSTACT: after defining byte 0x81, a read from 0x30 returns 0x11. A
                  // write to 0x31 then carries a byte 0x33, where the decoder expects only a
                  // Start, Stop or Target Reset Pattern, hence the final error line.
                  w.Write( 0x81 );
                  To( w, 0x30, true );
                  w.Read( 0x11, false );
                  To( w, 0x31, false );
                  w.Write( 0x33 );
              },
              { "I D RSTACT - Resetting Direct RSTACT state.", "C D RSTACT - DecDefiningByte - Received FullByte.",
                "C D RSTACT - Start - Received START.",
                "C D RSTACT - Start - Next event is a Full byte different to 0x7E.",
                "C D RSTACT - DecTargetAddr - Received FullByte.", "C D RSTACT - DecRetData - Received FullByte.",
                "C D RSTACT - Start - Received START.",
                "C D RSTACT - Start - Next event is a Full byte different to 0x7E.",
                "C D RSTACT - DecTargetAddr - Received FullByte.",
                "C D RSTACT - DecTargetAddr - Error. Start, Stop or Target Reset Pattern expected next." } },
            { 0x2B,
              []( SdrWaveform& w ) {
                  // Broadcast DEFGRPA: one byte for each of the GroupAddress, GroupDescriptor,
                  // Count and DynamicAddress steps, in that order.
                  for( U8 value : { 0xC2, 0x05, 0x01, 0x60 } )
                      w.Write( value );
              },
              { "I B DEFGRPA - Resetting Broadcast DEFGRPA state.", "C B DEFGRPA - GroupAddress - Received FullByte",
                "C B DEFGRPA - GroupDescriptor - Received FullByte", "C B DEFGRPA - Count - Received FullByte",
                "C B DEFGRPA - DynamicAddress - Received FullByte" } },
            { 0x09,
              []( SdrWaveform& w ) {
                  // Broadcast SETMWL: MSB 0x01, then LSB 0x00.
                  w.Write( 0x01 );
                  w.Write( 0x00 );
              },
              { "I B SETMWL - Resetting Broadcast SETMWL state.", "C B SETMWL - DecMsb - Received FullByte.",
                "C B SETMWL - DecLsb - Received FullByte" } },
            { 0x89,
              []( SdrWaveform& w ) {
                  // The direct form needs the target address first, then the same two length
                  // bytes.
                  To( w, 0x30, false );
                  w.Write( 0x01 );
                  w.Write( 0x00 );
              },
              { "I D SETMWL - Resetting Direct SETMWL state.", "C D SETMWL - Idle - Received START.",
                "C D SETMWL - Idle - Next event is a Full byte different to 0x7E.",
                "C D SETMWL - DecTargetAddr - Received FullByte", "C D SETMWL - DecMsb - Received FullByte.",
                "C D SETMWL - DecLsb - Received FullByte." } },
            // The broadcast address after the repeated START ends it; a broadcast SETMRL follows.
            { 0x8C,
              []( SdrWaveform& w ) {
                  // Direct GETMRL reads 0x01 and 0x00 from 0x30. The repeated START with 0x7E
                  // completes it, so 0x0A is taken as a new broadcast code, SETMRL, and the three
                  // bytes after it are logged as MSB, LSB and IBI.
                  To( w, 0x30, true );
                  w.Read( 0x01, true );
                  w.Read( 0x00, false );
                  To( w, 0x7E, false );
                  w.Write( 0x0A );
                  for( U8 value : { 0x01, 0x00, 0x08 } )
                      w.Write( value );
              },
              { "I D GETMRL - Resetting Direct GETMRL state.", "C D GETMRL - Idle - Received START.",
                "C D GETMRL - Idle - Next event is a Full byte different to 0x7E.",
                "C D GETMRL - DecTargetAddr - Received FullByte.", "C D GETMRL - DecMsb - Received FullByte.",
                "C D GETMRL - DecLsb - Received FullByte.", "C D GETMRL - Idle - Received START.",
                "C D GETMRL - Idle - Start + I3C Broadcast Address -> Completed sequence.",
                "I B SETMRL - Resetting Broadcast SETMRL state.", "C B SETMRL - DecMsb - Received FullByte.",
                "C B SETMRL - DecLsb - Received FullByte.", "C B SETMRL - DecIBI - Received FullByte." } },
            { 0x28,
              []( SdrWaveform& w ) { w.Write( 0x01 ); },
              { "I B SETXTIME - Resetting Broadcast SETXTIME state.", "C B SETXTIME - DecSubCommand.",
                "C B SETXTIME - DecDefiningByte - Next event is a STOP or START condition." } },
            { 0x98,
              []( SdrWaveform& w ) {
                  // Direct SETXTIME: target 0x30, sub-command 0x01, then optional data 0x02, after
                  // which the decoder expects the STOP.
                  To( w, 0x30, false );
                  w.Write( 0x01 );
                  w.Write( 0x02 );
              },
              { "I D SETXTIME - Resetting Direct SETXTIME state", "C D SETXTIME - Idle - Received START",
                "C D SETXTIME - Idle - Next event is a Full byte different to 0x7E.",
                "C D SETXTIME - DecTargetAddres - Received FullByte.", "C D SETXTIME - DecSubCommand.",
                "C D SETXTIME - DecDefiningByte - Next event is a Full Byte", "C D SETXTIME - DecOptionalData.",
                "C D SETXTIME - DecOptionalData - Next event is a STOP condition." } },
            // The reply ends after one byte and a repeated START comes where the state byte belongs.
            { 0x99,
              []( SdrWaveform& w ) {
                  // The read from 0x31 is left without data before the STOP.
                  To( w, 0x30, true );
                  w.Read( 0x0F, false );
                  To( w, 0x31, true );
              },
              { "I D GETXTIME - Resetting Direct GETXTIME state.", "C D GETXTIME - Idle - Received START.",
                "C D GETXTIME - Idle - Next event is a Full byte different to 0x7E.",
                "C D GETXTIME - DecTargetAddres - Received FullByte.",
                "C D GETXTIME - DecSupportedModesByte - Received FullByte.",
                "C D GETXTIME - DecStateBytee - Error." } },
        } );
    // From 1.2, RSTACT must end with the target reset pattern. The broadcast form ending in a
    // plain STOP gets an extra error line.
    ExpectLines( "1.2",
                 {
                     { 0x2A,
                       []( SdrWaveform& w ) { w.Write( 0x02 ); },
                       { "I B RSTACT - Resetting Broadcast RSTACT state.", "C B RSTACT - Defining Byte.",
                         "C B RSTACT - Error. Target Reset Pattern expected next." } },
                     { 0x9A,
                       []( SdrWaveform& w ) {
                           w.Write( 0x81 );
                           // With a write address last, the 1.2 direct decoder lists only a Start
                           // or a Target Reset Pattern as allowed next events, so the STOP is
                           // logged as an error.
                           To( w, 0x30, false );
                       },
                       { "I D RSTACT - Resetting Direct RSTACT state.",
                         "C D RSTACT - DecDefiningByte - Received FullByte.", "C D RSTACT - Start - Received START.",
                         "C D RSTACT - Start - Next event is a Full byte different to 0x7E.",
                         "C D RSTACT - DecTargetAddr - Received FullByte.",
                         "C D RSTACT - DecTargetAddr - Error. Start or Target Reset Pattern expected next." } },
                 } );
}
}
