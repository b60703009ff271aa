// Decode speed of SDR traffic: a long synthetic capture of private writes and reads at
// 12.5 MHz SCL sampled at 100 MHz, decoded in-process through the SDK stand-in, against a
// bare walk over the same transitions with the stand-in's cursors.
#include "SdrWaveform.h"
#include "core/I3cAnalyzer.h"
#include <AnalyzerChannelData.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <standin/Session.h>

namespace
{
// At 100 MS/s and a 12.5 MHz SCL, one SCL period spans 8 samples.
const U64 cSampleRate = 100000000;
const double cSclHz = 12.5e6;

// Every bench channel shares the same first argument, so channels differ only by index: 0 is SCL
// and 1 is SDA, in the capture's channel order.
Channel BenchChannel( U32 index )
{
    return Channel( 0x5DB, index );
}

// Adds transfers until the SCL and SDA edges reach minimumEdges. The count is refreshed only every
// 1024 transfers, so any positive minimum builds at least 1024 transfers and may overshoot by up
// to 1023 more. A minimum of 0 builds no transfers at all.
Capture BuildCapture( size_t minimumEdges )
{
    SdrWaveform bus( cSampleRate, cSclHz );
    size_t edges = 0;
    for( U32 transfer = 0; edges < minimumEdges; ++transfer )
    {
        // Addresses cycle through the 0x60 values from 0x08 upward; for example, transfer 0x61
        // uses 0x08 + 1 = 0x09.
        const U8 address = U8( 0x08 + transfer % 0x60 );
        bus.Idle( 2 );
        bus.Start();
        // Even transfers are a 16-byte write to the address. Odd ones write 0x7E first, then a
        // repeated Start and the address with the read bit.
        if( transfer % 2 == 0 )
        {
            bus.Address( address, false );
            for( int i = 0; i < 16; ++i )
                bus.Write( U8( transfer * 7 + i * 13 ) );
        }
        else
        {
            bus.Address( 0x7E, false );
            bus.Start();
            bus.Address( address, true );
            for( int i = 0; i < 16; ++i )
                bus.Read( U8( transfer * 5 + i * 11 ), i < 15 );
        }
        bus.Stop();
        // Turning the waveform into a capture just to count edges is costly, so it is done once
        // per 1024 transfers, counting channels 0 and 1 only.
        if( transfer % 1024 == 1023 )
        {
            const Capture sofar = bus.ToCapture();
            edges = sofar.channels[ 0 ].transitions.size() + sofar.channels[ 1 ].transitions.size();
        }
    }
    bus.Idle( 4 );
    return bus.ToCapture();
}

// Sums every channel of the finished capture, unlike the running count in BuildCapture.
size_t EdgeCount( const Capture& capture )
{
    size_t edges = 0;
    for( const auto& channel : capture.channels )
        edges += channel.transitions.size();
    return edges;
}

// Complete comes last, after every channel's initial level and all its transitions have been
// added.
void Feed( standin::Session& session, const Capture& capture )
{
    session.SetSampleRate( capture.sampleRate );
    session.SetTriggerSample( 0 );
    for( size_t c = 0; c < capture.channels.size(); ++c )
        session.AddChannel( BenchChannel( U32( c ) ), capture.channels[ c ].initial );
    for( size_t c = 0; c < capture.channels.size(); ++c )
        for( const U64 sample : capture.channels[ c ].transitions )
            session.AddTransition( BenchChannel( U32( c ) ), sample );
    session.Complete();
}

// Sets each channel setting with that title. A title with no match is passed over silently.
void SelectChannel( AnalyzerSettings& settings, const std::string& title, const Channel& channel )
{
    for( AnalyzerSettingInterface* setting : settings.GetInterfaces() )
        if( setting->GetTitle() == title && setting->GetKind() == AnalyzerSettingInterface::ChannelKind )
            static_cast<AnalyzerSettingInterfaceChannel*>( setting )->SetChannel( channel );
}

double Seconds( std::chrono::steady_clock::time_point since )
{
    return std::chrono::duration<double>( std::chrono::steady_clock::now() - since ).count();
}

// The whole decode, frames committed included. Answers seconds and the frame count.
std::pair<double, U64> Decode( const Capture& capture )
{
    I3cAnalyzer analyzer;
    standin::Session& session = analyzer.Host();
    AnalyzerSettings& settings = *session.Settings();
    SelectChannel( settings, "SCL", BenchChannel( 0 ) );
    SelectChannel( settings, "SDA", BenchChannel( 1 ) );
    // The three extra lanes get UndefinedChannel, so only SCL and SDA carry data.
    for( const char* lane : { "SDA1", "SDA2", "SDA3" } )
        SelectChannel( settings, lane, UndefinedChannel() );
    // A refusal of the chosen channels ends the program with code 1 before anything is decoded.
    if( !settings.SetSettingsFromInterfaces() )
    {
        std::fprintf( stderr, "settings refused: %s\n", settings.GetErrorText().c_str() );
        std::exit( 1 );
    }
    analyzer.SetupResults();
    Feed( session, capture );

    // The clock starts at StartWorker, so building the capture, settings and feeding are not
    // timed.
    const auto start = std::chrono::steady_clock::now();
    session.StartWorker();
    // A worker that has not parked within five minutes ends the program with code 1.
    if( !session.WaitUntilParked( std::chrono::minutes( 5 ) ) )
    {
        std::fprintf( stderr, "the decoder did not finish\n" );
        std::exit( 1 );
    }
    const double seconds = Seconds( start );
    const U64 frames = session.Results()->GetNumFrames();
    // The thread is stopped after the time and frame count are taken, so stopping is outside the
    // measurement.
    session.KillThread();
    return { seconds, frames };
}

// The same edge search as the SDR line decoder, doing nothing with the levels it reads.
double BareWalk( const Capture& capture, size_t& edgesSeen )
{
    I3cAnalyzer analyzer;
    standin::Session& session = analyzer.Host();
    Feed( session, capture );
    AnalyzerChannelData* scl = session.ChannelData( BenchChannel( 0 ) );
    AnalyzerChannelData* sda = session.ChannelData( BenchChannel( 1 ) );

    const auto start = std::chrono::steady_clock::now();
    unsigned levels = 0;
    edgesSeen = 0;
    // Each step moves both cursors to the earlier of their next edges, so edges on both lines at
    // one sample count once. For example, SCL at 100 and SDA at 96 step to 96 first. This is why
    // edgesSeen can be below EdgeCount.
    for( ;; )
    {
        const bool sclMore = scl->DoMoreTransitionsExistInCurrentData();
        const bool sdaMore = sda->DoMoreTransitionsExistInCurrentData();
        if( !sclMore && !sdaMore )
            break;
        U64 next = sclMore ? scl->GetSampleOfNextEdge() : sda->GetSampleOfNextEdge();
        if( sclMore && sdaMore && sda->GetSampleOfNextEdge() < next )
            next = sda->GetSampleOfNextEdge();
        scl->AdvanceToAbsPosition( next );
        sda->AdvanceToAbsPosition( next );
        levels += unsigned( sda->GetBitState() ) + unsigned( scl->GetBitState() );
        ++edgesSeen;
    }
    const double seconds = Seconds( start );
    if( levels == 0 )
        std::puts( "" ); // keeps the level reads from being optimised away
    return seconds;
}
}

int main( int argc, char** argv )
{
    // Text that strtoull cannot read gives 0, which builds a capture with no transfers.
    const size_t minimumEdges = argc > 1 ? size_t( std::strtoull( argv[ 1 ], nullptr, 10 ) ) : 2000000;
    const Capture capture = BuildCapture( minimumEdges );
    const size_t edges = EdgeCount( capture );

    size_t walked = 0;
    // The walk and the decode each use their own analyzer and session, so each reads the capture
    // from its start.
    const double walk = BareWalk( capture, walked );
    const auto decoded = Decode( capture );
    const double decode = decoded.first;

    // edges counts every transition on each channel, while walked counts the distinct positions
    // where either line changed.
    std::printf( "capture: %zu edges (%zu edge positions), %.3f s of bus at %.1f MHz SCL, %llu MS/s\n", edges, walked,
                 double( capture.endSample ) / double( cSampleRate ), cSclHz / 1e6,
                 (unsigned long long)( cSampleRate / 1000000 ) );
    std::printf( "decode:    %.3f s  %.2f M edges/s  %.0f frames/s  (%llu frames)\n", decode, double( edges ) / decode / 1e6,
                 double( decoded.second ) / decode, (unsigned long long)decoded.second );
    std::printf( "bare walk: %.3f s  %.2f M edges/s\n", walk, double( edges ) / walk / 1e6 );
    // For example, a 1.2 s decode against a 0.3 s walk prints 4.00.
    std::printf( "decode / bare walk: %.2f\n", decode / walk );
    return 0;
}
