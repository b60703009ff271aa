// Settings as the host sees them, and the channel every unassigned setting holds.
#include <AnalyzerSettings.h>
#include <gtest/gtest.h>
#include <cstring>

namespace
{
// The two interfaces are registered lane first and list second, and GetInterfaces reports them in
// that order. ClearChannels runs before the single channel is added, so only "SDA" is listed.
class Settings : public AnalyzerSettings
{
  public:
    Settings()
    {
        mList.AddNumber( 2.0, "second", "tip" );
        mList.AddNumber( 5.0, "fifth", "tip" );
        mLane.SetTitleAndTooltip( "SDA1", "lane" );
        AddInterface( &mLane );
        AddInterface( &mList );
        AddExportOption( 0, "Export as text/csv file" );
        AddExportExtension( 0, "text", "txt" );
        AddExportExtension( 0, "csv", "csv" );
        ClearChannels();
        AddChannel( Channel( 0, 1 ), "SDA", true );
    }
    bool SetSettingsFromInterfaces() override { return true; }
    void LoadSettings( const char* ) override {}
    const char* SaveSettings() override
    {
        // The scratch text is overwritten right after SetReturnString, and its buffer ends with
        // this call. Returning "saved" therefore requires SetReturnString to keep its own copy of
        // the characters.
        char scratch[ 8 ];
        std::strcpy( scratch, "saved" );
        const char* kept = SetReturnString( scratch );
        std::strcpy( scratch, "gone" );
        return kept;
    }

    AnalyzerSettingInterfaceChannel mLane;
    AnalyzerSettingInterfaceNumberList mList;
};

TEST( AnalyzerSettingsTest, WhatTheHostSees )
{
    Settings settings;
    ASSERT_EQ( settings.GetInterfaces().size(), 2u );
    EXPECT_EQ( settings.GetInterfaces()[ 0 ]->GetTitle(), "SDA1" );
    EXPECT_EQ( settings.GetInterfaces()[ 1 ]->GetKind(), AnalyzerSettingInterface::NumberListKind );
    // A channel setting that was never assigned holds UndefinedChannel. That is the all-ones
    // device and index, digital.
    EXPECT_EQ( settings.mLane.GetChannel(), UndefinedChannel() );
    EXPECT_EQ( UndefinedChannel(), Channel( 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu, DIGITAL_CHANNEL ) );

    // SetNumber picks among the listed entries; before it is called, GetNumber reports the first
    // one added.
    EXPECT_EQ( settings.mList.GetNumber(), 2.0 ) << "nothing selected: the first entry";
    settings.mList.SetNumber( 5.0 );
    EXPECT_EQ( settings.mList.GetNumber(), 5.0 );

    ASSERT_EQ( settings.GetExportOptions().size(), 1u );
    EXPECT_EQ( settings.GetExportOptions()[ 0 ].extensions.size(), 2u );
    ASSERT_EQ( settings.GetChannels().size(), 1u );
    EXPECT_EQ( settings.GetChannels()[ 0 ].label, "SDA" );
    EXPECT_STREQ( settings.SaveSettings(), "saved" );
}
}
