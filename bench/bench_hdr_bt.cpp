// HDR-BT decoding speed and what the debug log costs of it: a long capture of CRC-32 write
// messages (four 32-byte blocks each, HDR restart between them) at 12.5 MHz SCL sampled at
// 100 MHz, decoded by the plug-in in the stand-in host. Only the worker's decoding is timed.
// Every HDR-BT byte writes a debug-log line, so the run is made twice, each in a process of its
// own (the log reads HOME once per process): with HOME at a fresh folder, where the log is
// written, and with HOME unset, where the log drops its lines.
// Usage: bench_hdr_bt [messages [lanes]]
#include "BtWaveform.h"
#include "PluginRun.h"
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const U64 cSampleRate = 100000000;
const double cSclHz = 12.5e6;
const int cBlocks = 4;

struct Run
{
    size_t bytes = 0;
    size_t frames = 0;
    double seconds = 0;
};

Capture BuildCapture( int messages, int lanes, size_t& bytes )
{
    BtWaveform bus( cSampleRate, cSclHz, lanes - 1 );
    bytes = 0;
    for( int m = 0; m < messages; ++m )
    {
        std::vector<U8> payload( 32 * cBlocks );
        for( size_t i = 0; i < payload.size(); ++i )
            payload[ i ] = static_cast<U8>( m * 7 + i * 13 );
        const BtMessage message = BtWaveform::Message( 0x50, false, true, payload );
        bus.Send( message, lanes );
        bus.Restart();
        bytes += 7 + message.blocks.size() * 33 + 6;
    }
    bus.ExitAndStop();
    return bus.ToCapture();
}

Run Decode( const Capture& capture, int lanes )
{
    DecodeOptions options;
    options.pluginPath = I3C_PLUGIN_PATH;
    options.startingMode = 2;
    options.mlCoding = lanes == 4 ? 2 : lanes == 2 ? 1 : 0;
    ChannelPlan plan;
    plan.scl = 0;
    plan.sda = 1;
    for( int k = 0; k + 1 < lanes; ++k )
        plan.lanes[ k ] = 2 + k;

    PluginRun run( options );
    run.Configure( options, plan );
    standin::Session& session = run.Host();
    run.Get().SetupResults();
    session.SetSampleRate( capture.sampleRate );
    session.SetTriggerSample( 0 );
    for( size_t c = 0; c < capture.channels.size(); ++c )
        session.AddChannel( HostChannel( int( c ) ), capture.channels[ c ].initial );
    for( size_t c = 0; c < capture.channels.size(); ++c )
        for( U64 sample : capture.channels[ c ].transitions )
            session.AddTransition( HostChannel( int( c ) ), sample );
    session.Complete();

    Run result;
    const auto begin = std::chrono::steady_clock::now();
    session.StartWorker();
    session.WaitUntilParked( std::chrono::seconds( 600 ) );
    result.seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - begin ).count();
    result.frames = size_t( session.Results()->GetNumFrames() );
    return result;
}

int Child( int messages, int lanes )
{
    size_t bytes = 0;
    const Capture capture = BuildCapture( messages, lanes, bytes );
    Run run = Decode( capture, lanes );
    // Every byte and every restart is a frame; then the exit and the STOP.
    const size_t expected = bytes + size_t( messages ) + 2;
    std::printf( "%zu bytes, %zu frames (expected %zu), %.3f s, %.0f bytes/s\n", bytes, run.frames, expected,
                 run.seconds, double( bytes ) / run.seconds );
    std::fflush( stdout );
    return run.frames == expected ? 0 : 1;
}

// Runs this program again as the child with HOME set to `home` (null: unset).
int Spawn( const char* self, const char* home, const std::string& messages, const std::string& lanes )
{
    const pid_t pid = fork();
    if( pid == 0 )
    {
        if( home != nullptr )
            setenv( "HOME", home, 1 );
        else
            unsetenv( "HOME" );
        execl( self, self, "--child", messages.c_str(), lanes.c_str(), static_cast<char*>( nullptr ) );
        _exit( 127 );
    }
    int status = 0;
    waitpid( pid, &status, 0 );
    return WIFEXITED( status ) ? WEXITSTATUS( status ) : 1;
}
}

int main( int argc, char** argv )
{
    if( argc > 1 && std::string( argv[ 1 ] ) == "--child" )
        return Child( std::atoi( argv[ 2 ] ), std::atoi( argv[ 3 ] ) );

    const std::string messages = argc > 1 ? argv[ 1 ] : "2000";
    const std::string lanes = argc > 2 ? argv[ 2 ] : "1";
    const boost::filesystem::path home =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path( "bench-bt-%%%%%%%%" );
    boost::filesystem::create_directories( home / ".config/Logic/logs" );

    std::printf( "hdr-bt, %s messages on %s lane(s), debug log written (HOME at a temporary folder): ",
                 messages.c_str(), lanes.c_str() );
    std::fflush( stdout );
    const int logged = Spawn( argv[ 0 ], home.string().c_str(), messages, lanes );
    std::printf( "hdr-bt, %s messages on %s lane(s), debug log dropped (HOME unset): ", messages.c_str(),
                 lanes.c_str() );
    std::fflush( stdout );
    const int dropped = Spawn( argv[ 0 ], nullptr, messages, lanes );
    boost::system::error_code ignored;
    boost::filesystem::remove_all( home, ignored );
    return logged == 0 && dropped == 0 ? 0 : 1;
}
