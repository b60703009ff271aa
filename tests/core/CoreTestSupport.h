#pragma once
// Helpers shared by the core tests.
#include "core/I3cAnalyzer.h"
#include "core/I3cAnalyzerSettings.h"
#include <AnalyzerSettingInterface.h>
#include <SimpleArchive.h>
#include <standin/Session.h>
#include <string>

namespace coretest
{
inline Channel Ch( U32 index ) { return Channel( 0, index ); }

// A settings string as SaveSettings writes it; `fields` cuts it after that many fields.
inline std::string SettingsString( Channel sda, Channel scl, Channel sda1, Channel sda2, Channel sda3, U32 start,
                                   U32 mlCoding, int fields = 8, const char* tag = "ZorvaI3CAnalyzer" )
{
    SimpleArchive archive;
    const Channel lanes[ 3 ] = { sda1, sda2, sda3 };
    if( fields > 0 )
        archive << tag;
    if( fields > 1 )
        archive << sda;
    if( fields > 2 )
        archive << scl;
    for( int lane = 0; lane < 3; ++lane )
        if( fields > 3 + lane )
            archive << lanes[ lane ];
    if( fields > 6 )
        archive << start;
    if( fields > 7 )
        archive << mlCoding;
    return archive.GetString();
}

inline std::string SettingsString( U32 start, U32 mlCoding )
{
    return SettingsString( Ch( 1 ), Ch( 0 ), UndefinedChannel(), UndefinedChannel(), UndefinedChannel(), start,
                           mlCoding );
}

// An analyzer ready for its worker, as the host prepares it: SCL on channel 0 and SDA on
// channel 1, both high at sample 0, and its results set up.
inline standin::Session& PrepareRun( I3cAnalyzer& analyzer, U64 sampleRate = 10000000 )
{
    standin::Session& host = analyzer.Host();
    host.SetSampleRate( sampleRate );
    host.AddChannel( Ch( 0 ), BIT_HIGH );
    host.AddChannel( Ch( 1 ), BIT_HIGH );
    host.Settings()->LoadSettings( SettingsString( 0, 0 ).c_str() );
    analyzer.SetupResults();
    return host;
}

template <class Interface>
Interface* FindInterface( const AnalyzerSettings& settings, const std::string& title )
{
    for( AnalyzerSettingInterface* item : settings.GetInterfaces() )
        if( item->GetTitle() == title )
            return dynamic_cast<Interface*>( item );
    return nullptr;
}

inline AnalyzerSettingInterfaceChannel* ChannelInterface( const AnalyzerSettings& settings, const std::string& title )
{
    return FindInterface<AnalyzerSettingInterfaceChannel>( settings, title );
}

inline AnalyzerSettingInterfaceNumberList* ListInterface( const AnalyzerSettings& settings, const std::string& title )
{
    return FindInterface<AnalyzerSettingInterfaceNumberList>( settings, title );
}

// Runs this test program again as a child with the given HOME (null: unset) to play a
// debug-log scenario in a fresh process; answers its exit status (-1 if it did not exit).
int RunLogChild( const std::string& scenario, const char* home );
}
