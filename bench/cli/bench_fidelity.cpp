// How often i3c-decode misreads a capture, and whether it says so.
//
// Builds buses with the tests' waveform builders at 100 MHz: I2C at 100 kHz, 400 kHz and 1 MHz,
// I3C SDR at 2, 4 and 12.5 MHz, and the bundled example's session. Each is decoded as built (the
// reference), then as an analyzer at 0.4 to 24 MS/s records it (at two phases of its samples, and
// with the bus's clock 1.5 % slow and 2 % fast),
// written as a sigrok session, with its lines named right and swapped. The "zero-delay" family
// is the same buses and an HDR Exit after a private write, dumped as a zero-delay simulation
// writes them (VCD): in every SCL-low phase the SDA changes move earlier together, the first
// onto SCL's fall ("fall" form), or in every phase onto the SCL edge before them ("edge" form,
// as a zero-delay DDR transmitter dumps); its reference is the bus as built.
//
// A run is misread where its frames (the export's rows without their times, and the bubbles)
// differ from the reference's; warned where it says any warning but the swap hint. Prints per
// family: misread and warned, misread and silent, read right and warned, read right and silent,
// and how often the swap hint comes with the lines named right and with them swapped.
//
//   build/bench/bench_fidelity                                   # the i3c-decode of this build
//   build/bench/bench_fidelity --program /other/build/i3c-decode --details yes
//   options: --program PATH, --details yes (a line per run; the files of runs misread without a
//            word, told the swap hint, or read right but not told it with the lines swapped, kept
//            in the folder), --folder DIR (files kept there)
#include "BenchSupport.h"
#include "BtWaveform.h"
#include "ChildRun.h"
#include "HostTestSupport.h"
#include "RecordedCapture.h"
#include "ZeroDelay.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const U64 cBuiltRate = 100000000;
const U64 cRates[] = { 400000, 1000000, 2000000, 3000000, 4000000, 6000000, 8000000, 10000000, 12000000, 16000000, 20000000, 24000000 };
// How an analyzer's samples meet the bus: at a phase (a share of its sample), or with the bus's
// clock a little off the nominal rate (its samples then drift across the bus's bits).
const struct
{
    double phase, clock;
} cMeetings[] = { { 0, 1 }, { 0.5, 1 }, { 0, 0.985 }, { 0.25, 1.02 } };

struct Options
{
    std::string program = I3C_DECODE_PATH;
    std::string details = "no";
    std::string folder; // "" for a temporary one
};

struct Bus
{
    std::string name;
    Capture capture;
};

Capture I2c( double sclHz )
{
    SdrWaveform bus( cBuiltRate, sclHz );
    bus.SetSdaDelay( 0.3 );
    bus.Idle();
    for( int transfer = 0; transfer < 6; ++transfer )
    {
        bus.Start();
        bus.Address( U8( 0x50 + transfer % 3 ), transfer % 2 == 1 );
        for( int byte = 0; byte < 3; ++byte )
            bus.I2cByte( U8( 0x3C + 37 * transfer + 11 * byte ), byte < 2 );
        bus.Stop();
        bus.Idle( 3 );
    }
    return bus.ToCapture();
}

Capture I3cSdr( double sclHz )
{
    SdrWaveform bus( cBuiltRate, sclHz );
    bus.Idle();
    for( int transfer = 0; transfer < 6; ++transfer )
    {
        bus.Start();
        bus.Address( 0x7E, false );
        if( transfer % 3 == 0 )
        {
            bus.Write( 0x01 ); // a broadcast CCC with no data
            bus.Stop();
            bus.Idle( 3 );
            continue;
        }
        bus.Start();
        const bool read = transfer % 3 == 2;
        bus.Address( U8( 0x30 + transfer ), read );
        for( int byte = 0; byte < 4; ++byte )
            if( read )
                bus.Read( U8( 0xA5 ^ ( 29 * byte + transfer ) ), byte < 3 );
            else
                bus.Write( U8( 0x5A + 23 * byte + transfer ) );
        bus.Stop();
        bus.Idle( 3 );
    }
    return bus.ToCapture();
}

// A private write closed by the HDR Exit pattern and a STOP.
Capture WriteThenExit()
{
    SdrWaveform bus( cBuiltRate, 5e6 );
    bus.Idle();
    bus.Start();
    bus.Address( 0x7E, false );
    bus.Start();
    bus.Address( 0x30, false );
    bus.Write( 0x42 );
    bus.HdrExitPattern();
    bus.Stop();
    bus.Idle( 3 );
    return bus.ToCapture();
}

// The capture as an analyzer at `rate` records it, its samples meeting the bus as told.
Capture RecordedMeeting( Capture capture, U64 rate, double phase, double clock )
{
    const U64 later = U64( phase * double( capture.sampleRate ) / double( rate ) );
    capture.endSample += later;
    for( CaptureChannel& channel : capture.channels )
        for( U64& sample : channel.transitions )
            sample += later;
    // Its times read at another rate: the bus `clock` times as fast.
    capture.sampleRate = U64( double( capture.sampleRate ) * clock );
    return RecordedAt( capture, rate );
}

std::vector<std::string> Lines( const std::string& path )
{
    std::ifstream in( path );
    std::vector<std::string> lines;
    for( std::string line; std::getline( in, line ); )
        lines.push_back( line );
    return lines;
}

// The frames a run decoded: the export's rows without their time (the third column), then the
// bubbles.
std::vector<std::string> Frames( const std::string& exported, const std::string& bubbles )
{
    std::vector<std::string> frames;
    for( const std::string& row : Lines( exported ) )
    {
        const size_t second = row.find( ',', row.find( ',' ) + 1 ), third = row.find( ',', second + 1 );
        frames.push_back( second == std::string::npos || third == std::string::npos
                              ? row
                              : row.substr( 0, second ) + row.substr( third ) );
    }
    const std::vector<std::string> more = Lines( bubbles );
    frames.insert( frames.end(), more.begin(), more.end() );
    return frames;
}

struct Said
{
    bool warned = false, swapHint = false;
};

struct Decoded
{
    std::vector<std::string> frames;
    Said said;
};

const char cSwapHint[] = "may be swapped";

Said Told( const std::string& errPath )
{
    Said said;
    for( const std::string& line : Lines( errPath ) )
        if( line.find( "warning:" ) != std::string::npos )
            ( line.find( cSwapHint ) != std::string::npos ? said.swapHint : said.warned ) = true;
    return said;
}

// Decodes the file; with `swapped`, SCL and SDA named the other way round, its frames not kept.
Decoded Decode( const std::string& program, const std::string& folder, const std::string& path, bool swapped )
{
    const std::string exported = folder + "/export.csv", bubbles = folder + "/bubbles.txt", err = folder + "/err.txt";
    std::vector<std::string> argv = { program, path, "-o", exported, "--bubbles", bubbles };
    if( swapped )
        argv.insert( argv.end(), { "--scl", "SDA", "--sda", "SCL" } );
    const ChildRun child = RunChild( argv, "", err );
    if( !child.Succeeded() )
        throw std::runtime_error( path + " failed (exit " + std::to_string( child.exitCode ) + "), see " + err );
    Decoded decoded;
    decoded.said = Told( err );
    if( !swapped )
        decoded.frames = Frames( exported, bubbles );
    return decoded;
}

struct Tally
{
    unsigned misreadWarned = 0, misreadSilent = 0, rightWarned = 0, rightSilent = 0;
    unsigned named = 0, hintNamed = 0, swapped = 0, hintSwapped = 0;
};

class Sweep
{
  public:
    Sweep( const Options& options, const std::string& folder ) : mOptions( options ), mFolder( folder )
    {
        mProgram = FindProgram( options.program );
        if( mProgram.empty() )
            throw std::runtime_error( "no program at " + options.program + " (build i3c-decode or give --program)" );
    }

    // The reference: the bus as built, recorded at its own rate.
    std::vector<std::string> Reference( const Bus& bus )
    {
        const std::string path = mFolder + "/reference.sr";
        WriteSigrokSession( bus.capture, path, 1, 1 << 20 );
        return Decode( mProgram, mFolder, path, false ).frames;
    }

    // One file, with the lines named right and, where asked, swapped.
    void Run( const std::string& family, const std::string& what, const std::string& path,
              const std::vector<std::string>& reference, bool swap )
    {
        Tally& tally = mTallies[ family ];
        const Decoded named = Decode( mProgram, mFolder, path, false );
        const bool misread = named.frames != reference;
        ( misread ? named.said.warned ? tally.misreadWarned : tally.misreadSilent
                  : named.said.warned ? tally.rightWarned : tally.rightSilent )++;
        ++tally.named;
        tally.hintNamed += named.said.swapHint;
        bool hintSwapped = false;
        if( swap )
        {
            hintSwapped = Decode( mProgram, mFolder, path, true ).said.swapHint;
            ++tally.swapped;
            tally.hintSwapped += hintSwapped;
        }
        if( mOptions.details != "yes" )
            return;
        // A run misread without a word, told a false cause, or read right yet not told the swap
        // where its lines are swapped, is kept for a closer look.
        if( ( misread && !named.said.warned ) || named.said.swapHint || ( swap && !misread && !hintSwapped ) )
        {
            std::string name = family + " " + what + path.substr( path.rfind( '.' ) );
            for( char& c : name )
                c = c == ' ' || c == '/' || c == ',' ? '-' : c;
            std::filesystem::copy_file( path, mFolder + "/" + name, std::filesystem::copy_options::overwrite_existing );
        }
        std::printf( "%-10s %-42s %-7s %-6s %s%s\n", family.c_str(), what.c_str(), misread ? "misread" : "right",
                         named.said.warned ? "warned" : "silent", named.said.swapHint ? "hint-named " : "",
                         hintSwapped ? "hint-swapped" : "" );
    }

    void Recorded( const std::string& family, const Bus& bus )
    {
        const std::vector<std::string> reference = Reference( bus );
        const std::string path = mFolder + "/recorded.sr";
        for( const U64 rate : cRates )
            for( const auto& meeting : cMeetings )
            {
                WriteSigrokSession( RecordedMeeting( bus.capture, rate, meeting.phase, meeting.clock ), path, 1, 1 << 20 );
                char what[ 80 ];
                std::snprintf( what, sizeof what, "%s at %g MS/s, phase %g, clock %g", bus.name.c_str(), double( rate ) / 1e6,
                               meeting.phase, meeting.clock );
                Run( family, what, path, reference, true );
            }
    }

    void Dumped( const Bus& bus )
    {
        const std::vector<std::string> reference = Reference( bus );
        const std::string path = mFolder + "/dump.vcd";
        for( const bool everyPhase : { false, true } )
        {
            WriteVcd( ZeroDelayForm( bus.capture, 0, everyPhase ? UINT64_MAX : 0 ), path );
            Run( "zero-delay", bus.name + ( everyPhase ? " edge" : " fall" ), path, reference, false );
        }
    }

    void Print() const
    {
        std::printf( "%-10s %5s %14s %14s %13s %13s %17s %17s\n", "family", "runs", "misread+warned", "misread+silent",
                     "right+warned", "right+silent", "hint(named right)", "hint(swapped)" );
        for( const auto& entry : mTallies )
        {
            const Tally& t = entry.second;
            const std::string swapped =
                t.swapped == 0 ? "-" : std::to_string( t.hintSwapped ) + " of " + std::to_string( t.swapped );
            std::printf( "%-10s %5u %14u %14u %13u %13u %17s %17s\n", entry.first.c_str(), t.named, t.misreadWarned,
                         t.misreadSilent, t.rightWarned, t.rightSilent,
                         ( std::to_string( t.hintNamed ) + " of " + std::to_string( t.named ) ).c_str(), swapped.c_str() );
        }
    }

  private:
    const Options& mOptions;
    std::string mFolder, mProgram;
    std::map<std::string, Tally> mTallies;
};

int Bench( const Options& options, const std::string& folder )
{
    Sweep sweep( options, folder );
    const std::vector<Bus> i2c = { { "i2c-100k", I2c( 100e3 ) }, { "i2c-400k", I2c( 400e3 ) }, { "i2c-1M", I2c( 1e6 ) } };
    const std::vector<Bus> i3c = { { "sdr-2M", I3cSdr( 2e6 ) }, { "sdr-4M", I3cSdr( 4e6 ) }, { "sdr-12.5M", I3cSdr( 12.5e6 ) } };
    const Bus example = { "example", ReadCapture( std::string( I3C_SOURCE_DIR ) + "/examples/bus-session.csv", cBuiltRate ) };
    for( const Bus& bus : i2c )
        sweep.Recorded( "i2c", bus );
    for( const Bus& bus : i3c )
        sweep.Recorded( "i3c-sdr", bus );
    sweep.Recorded( "example", example );
    for( const std::vector<Bus>& buses : { i2c, i3c, std::vector<Bus>{ example, { "write-exit", WriteThenExit() } } } )
        for( const Bus& bus : buses )
            sweep.Dumped( bus );
    sweep.Print();
    return 0;
}
}

int main( int argc, char** argv )
{
    Options options;
    ParseOptions( argc, argv,
                  "usage: bench_fidelity [--program PATH] [--details yes] [--folder DIR]\n",
                  { { "--program", options.program }, { "--details", options.details }, { "--folder", options.folder } } );
    return RunInFolder( "bench_fidelity", options.folder, false,
                        [ & ]( const std::string& folder ) { return Bench( options, folder ); } );
}
