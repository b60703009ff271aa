// HDR-DDR decoding speed: a long capture of write messages (command, data words, CRC word,
// HDR Restart) at 12.5 MHz SCL sampled at 250 MHz, decoded through the stand-in host.
// Prints the capture's edges per second of decoding. Usage: bench_hdr_ddr [messages]
#include "DdrWaveform.h"
#include "RunDecoder.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main( int argc, char** argv )
{
    const int messages = argc > 1 ? std::atoi( argv[ 1 ] ) : 20000;
    const int wordsPerMessage = 8;

    BusWaveform bus( 250000000, 12.5e6 );
    bus.Set( BusWaveform::SCL, BIT_LOW );
    bus.AdvancePeriods( 2 );
    DdrWaveform ddr( bus );
    for( int m = 0; m < messages; ++m )
    {
        ddr.Command( false, 0x20, 0x50 );
        for( int w = 0; w < wordsPerMessage; ++w )
            ddr.Word( U16( m * 31 + w * 977 ) );
        ddr.CrcWord();
        ddr.Restart();
    }
    ddr.Abort( 0x2 );
    ddr.Exit();
    ddr.Stop();
    bus.AdvancePeriods( 4 );
    const Capture capture = bus.ToCapture();
    size_t edges = 0;
    for( const auto& channel : capture.channels )
        edges += channel.transitions.size();

    DecodeOptions options;
    options.pluginPath = I3C_PLUGIN_PATH;
    options.startingMode = 1;
    options.watchdogSeconds = 600;
    const auto begin = std::chrono::steady_clock::now();
    const DecodeResult result = DecodeCapture( capture, options );
    const double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - begin ).count();

    const size_t expectedFrames = size_t( messages ) * ( wordsPerMessage + 3 ) + 3; // then ABORT, EXIT, STOP
    std::printf( "hdr-ddr: %d messages, %zu edges, %zu frames (expected %zu), %.3f s, %.2f M edges/s\n", messages,
                 edges, result.frames.size(), expectedFrames, seconds, double( edges ) / seconds / 1e6 );
    return result.frames.size() == expectedFrames ? 0 : 1;
}
