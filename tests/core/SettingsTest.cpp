/*
 * Checks the analyzer settings: the channel and number-list interfaces it shows, and how
 * SetSettingsFromInterfaces validates them and copies them into the channel fields and getters. It
 * also checks which channels are announced as used, and how SaveSettings and LoadSettings
 * round-trip the saved string. Snapshot gathers every observable outcome, so a refused change or a
 * rejected string can be shown to have changed nothing. Channels that must stay unassigned are
 * compared with cNone throughout.
 */
#include "CoreTestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <iterator>
#include <limits>
#include <standin/Session.h>
#include <string>
#include <vector>

using namespace coretest;

namespace
{
// Used for every lane left unassigned and for the two main channels before anything is chosen.
const Channel cNone = UndefinedChannel();

// Returns the labels of the announced channels in order, checking along the way that each carries
// the expected used flag.
std::vector<std::string> AnnouncedLabels( const AnalyzerSettings& settings, bool used )
{
    std::vector<std::string> labels;
    for( const auto& use : settings.GetChannels() )
    {
        EXPECT_EQ( use.used, used ) << use.label;
        labels.push_back( use.label );
    }
    return labels;
}

// Everything LoadSettings and SetSettingsFromInterfaces may change, to compare before and after.
struct Snapshot
{
    std::vector<Channel> channels;
    std::vector<S32> choices;
    std::vector<std::string> announced;
    std::vector<Channel> shownChannels;
    std::vector<double> shownNumbers;

    // Reads the five stored channels, the five getters, and the announced labels tagged + or - for
    // their used flag. It also reads what the five channel interfaces and two of the list
    // interfaces currently show.
    explicit Snapshot( const I3cAnalyzerSettings& s )
        : channels{ s.mSdaChannel, s.mSclChannel, s.mSdaLaneChannels[ 0 ], s.mSdaLaneChannels[ 1 ],
                    s.mSdaLaneChannels[ 2 ] },
          choices{ s.GetI3cVersion(), s.GetAmbiguousByteHandler(), s.GetAddressDisplayFormat(), s.GetStartingMode(),
                   s.GetDefaultMlCoding() }
    {
        for( const auto& use : s.GetChannels() )
            announced.push_back( use.label + ( use.used ? "+" : "-" ) );
        for( const char* title : { "SDA", "SCL", "SDA1", "SDA2", "SDA3" } )
            shownChannels.push_back( ChannelInterface( s, title )->GetChannel() );
        for( const char* title : { "Starting I3C Mode", "Default ML Coding (HDR-BT)" } )
            shownNumbers.push_back( ListInterface( s, title )->GetNumber() );
    }
    // Every part must match; Snapshot( s ) == before is how a rejected load or a refused change is
    // proven to have left everything alone.
    bool operator==( const Snapshot& o ) const
    {
        return channels == o.channels && choices == o.choices && announced == o.announced &&
               shownChannels == o.shownChannels && shownNumbers == o.shownNumbers;
    }
};

// Sets only the five channel interfaces; nothing reaches the stored fields until
// SetSettingsFromInterfaces accepts them.
void Choose( I3cAnalyzerSettings& s, Channel sda, Channel scl, Channel sda1, Channel sda2, Channel sda3 )
{
    ChannelInterface( s, "SDA" )->SetChannel( sda );
    ChannelInterface( s, "SCL" )->SetChannel( scl );
    ChannelInterface( s, "SDA1" )->SetChannel( sda1 );
    ChannelInterface( s, "SDA2" )->SetChannel( sda2 );
    ChannelInterface( s, "SDA3" )->SetChannel( sda3 );
}
}

TEST( Settings, StartValuesInterfacesAndExportOption )
{
    I3cAnalyzerSettings s;
    // Before any load, the getters answer fixed start values and both main channels are
    // unassigned.
    EXPECT_EQ( s.GetI3cVersion(), I3cAnalyzerSettings::V1_1_1 );
    EXPECT_EQ( s.GetAmbiguousByteHandler(), I3cAnalyzerSettings::PresumeIbi );
    EXPECT_EQ( s.GetAddressDisplayFormat(), 0 );
    EXPECT_EQ( s.GetStartingMode(), 0 );
    EXPECT_EQ( s.GetDefaultMlCoding(), 0 );
    EXPECT_EQ( s.mSdaChannel, cNone );
    EXPECT_EQ( s.mSclChannel, cNone );

    std::vector<std::string> titles;
    for( auto* item : s.GetInterfaces() )
        titles.push_back( item->GetTitle() );
    // The interface order puts SCL before SDA, while the announced channels list SDA first.
    EXPECT_EQ( titles, ( std::vector<std::string>{ "SCL", "SDA", "SDA1", "SDA2", "SDA3", "I3C Version",
                                                    "Starting I3C Mode", "Address Display (SDR/I2C Legacy)",
                                                    "Default S+Addr/R Decoding", "Default ML Coding (HDR-BT)" } ) );
    // SDA must be chosen, but an extra lane such as SDA2 may be left empty.
    EXPECT_FALSE( ChannelInterface( s, "SDA" )->GetSelectionOfNoneIsAllowed() );
    EXPECT_TRUE( ChannelInterface( s, "SDA2" )->GetSelectionOfNoneIsAllowed() );
    // 2.0 is the list value of the I3C Version 1.1.1 entry, matching the V1_1_1 getter.
    EXPECT_EQ( ListInterface( s, "I3C Version" )->GetNumber(), 2.0 );
    // These two lists show no selection, even though their getters already answer 0 and
    // PresumeIbi.
    EXPECT_FALSE( ListInterface( s, "Address Display (SDR/I2C Legacy)" )->HasSelection() );
    EXPECT_FALSE( ListInterface( s, "Default S+Addr/R Decoding" )->HasSelection() );

    ASSERT_EQ( s.GetExportOptions().size(), 1u );
    const auto& option = s.GetExportOptions()[ 0 ];
    EXPECT_EQ( option.user_id, 0u );
    EXPECT_EQ( option.text, "Export as text/csv file" );
    EXPECT_EQ( option.extensions, ( std::vector<std::pair<std::string, std::string>>{ { "text", "txt" }, { "csv", "csv" } } ) );
    // Both main channels are announced from the start but marked unused until settings are
    // accepted.
    EXPECT_EQ( AnnouncedLabels( s, false ), ( std::vector<std::string>{ "SDA", "SCL" } ) );
}

TEST( Settings, InterfaceTitlesTooltipsAndEntriesAreVerbatim )
{
    struct Entry
    {
        double value;
        const char* text;
        const char* tooltip;
    };
    struct Expected
    {
        const char* title;
        const char* tooltip;
        std::vector<Entry> entries; // empty for a channel
    };
    const char* lane = "Optional extra SDA data lane for Multi-Lane HDR-BT";
    // Entry values run from 0 in list order. These are the numbers the getters return once a
    // choice is accepted.
    const Expected expected[] = {
        { "SCL", "Serial Clock Line", {} },
        { "SDA", "Serial Data Line", {} },
        { "SDA1", lane, {} },
        { "SDA2", lane, {} },
        { "SDA3", lane, {} },
        { "I3C Version",
          "I3C Version. Used especially to decode CCCs correctly.",
          { { 0, "I3C Version 1.0", "I3C Version 1.0" },
            { 1, "I3C Version 1.1", "I3C Version 1.1" },
            { 2, "I3C Version 1.1.1", "I3C Version 1.1.1" },
            { 3, "I3C Version 1.2", "I3C Version 1.2" } } },
        { "Starting I3C Mode",
          "I3C mode the capture starts in (use when the capture begins mid-stream without the ENTHDRn CCC)",
          { { 0, "SDR (auto-detect HDR modes)", "Start in SDR and switch to HDR on the ENTHDRn CCC (default)" },
            { 1, "HDR-DDR", "Assume the capture starts in HDR-DDR mode" },
            { 2, "HDR-BT", "Assume the capture starts in HDR-BT mode" } } },
        { "Address Display (SDR/I2C Legacy)",
          "Target address display format in I3C SDR and I2C Legacy modes",
          { { 0, "7-bit (without R/W bit)", "Show only the 7 address bits (default)" },
            { 1, "8-bit (with R/W bit)", "Show the full 8-bit byte, R/W bit in bit 0" } } },
        { "Default S+Addr/R Decoding",
          "Default decoding when, in SDR/I2C modes, the address header contains a target address and the R/W bit set "
          "to R",
          { { 0, "Presume In-Band Interrupts", "Presume In-Band Interrupts" },
            { 1, "Presume I2C Private Reads", "Presume I2C Private Reads" },
            { 2, "Presume I3C Private Reads", "Presume I3C Private Reads" } } },
        { "Default ML Coding (HDR-BT)",
          "Multi-Lane coding to assume when no MLANE CCC is observed; an observed MLANE CCC overrides this",
          { { 0, "Single Lane", "Single lane (SDA0 only) - default" },
            { 1, "Dual Lane (Compatible)", "Dual lane (SDA0..SDA1), Compatible Mode" },
            { 2, "Quad Lane (Compatible)", "Quad lane (SDA0..SDA3), Compatible Mode" } } },
    };
    I3cAnalyzerSettings s;
    const auto& interfaces = s.GetInterfaces();
    ASSERT_EQ( interfaces.size(), std::size( expected ) );
    for( size_t i = 0; i < interfaces.size(); ++i )
    {
        const Expected& e = expected[ i ];
        EXPECT_EQ( interfaces[ i ]->GetTitle(), e.title ) << i;
        EXPECT_EQ( interfaces[ i ]->GetTooltip(), e.tooltip ) << e.title;
        // Only number lists carry entries, so a channel interface must fail this cast; an empty
        // entries vector therefore marks a channel.
        const auto* list = dynamic_cast<const AnalyzerSettingInterfaceNumberList*>( interfaces[ i ] );
        ASSERT_EQ( list != nullptr, !e.entries.empty() ) << e.title;
        if( list == nullptr )
            continue;
        const auto& entries = list->GetEntries();
        ASSERT_EQ( entries.size(), e.entries.size() ) << e.title;
        for( size_t n = 0; n < entries.size(); ++n )
        {
            EXPECT_EQ( entries[ n ].value, e.entries[ n ].value ) << e.title;
            EXPECT_EQ( entries[ n ].text, e.entries[ n ].text ) << e.title;
            EXPECT_EQ( entries[ n ].tooltip, e.entries[ n ].tooltip ) << e.title;
        }
    }
}

TEST( Settings, ChannelChoicesAreCheckedAndAnnounced )
{
    struct Case
    {
        Channel sda, scl, sda1, sda2, sda3;
        const char* error; // null: accepted
        std::vector<std::string> announced;
    };
    const char* same = "SDA and SCL can't be assigned to the same input.";
    const char* distinct = "Each lane (SDA, SCL, SDA1..SDA3) must use a distinct channel.";
    // The first case pairs SDA with SCL and also repeats SDA1 in SDA2. Only the SDA/SCL message is
    // expected, so that check wins over the lane check. Unassigned lanes may repeat each other
    // freely, but a lane equal to SCL counts as a duplicate.
    const Case cases[] = {
        { Ch( 1 ), Ch( 1 ), Ch( 2 ), Ch( 2 ), cNone, same, {} },
        { Ch( 1 ), Ch( 0 ), Ch( 1 ), cNone, cNone, distinct, {} },
        { Ch( 1 ), Ch( 0 ), cNone, Ch( 3 ), Ch( 3 ), distinct, {} },
        { Ch( 1 ), Ch( 0 ), cNone, cNone, Ch( 0 ), distinct, {} },
        { Ch( 1 ), Ch( 0 ), cNone, cNone, cNone, nullptr, { "SDA", "SCL" } },
        { Ch( 1 ), Ch( 0 ), cNone, Ch( 3 ), cNone, nullptr, { "SDA", "SCL", "SDA2" } },
        { Ch( 1 ), Ch( 0 ), Ch( 2 ), Ch( 3 ), Ch( 4 ), nullptr, { "SDA", "SCL", "SDA1", "SDA2", "SDA3" } },
    };
    for( const Case& c : cases )
    {
        I3cAnalyzerSettings s;
        // Loads Ch( 5 ), Ch( 6 ) and Ch( 7 ) with starting mode 1 first, so a refused change is
        // visible as those values still being in place.
        s.LoadSettings( SettingsString( Ch( 5 ), Ch( 6 ), Ch( 7 ), cNone, cNone, 1, 1 ).c_str() );
        const Snapshot before( s );
        Choose( s, c.sda, c.scl, c.sda1, c.sda2, c.sda3 );
        // Validation happens only here. On a refusal, GetErrorText holds the message, and neither
        // the stored fields nor the announced channels change.
        const bool accepted = s.SetSettingsFromInterfaces();
        if( c.error != nullptr )
        {
            EXPECT_FALSE( accepted );
            EXPECT_EQ( s.GetErrorText(), c.error );
            EXPECT_EQ( s.mSdaChannel, Ch( 5 ) ); // nothing stored on a refusal
            EXPECT_EQ( s.mSdaLaneChannels[ 0 ], Ch( 7 ) );
            EXPECT_EQ( s.GetStartingMode(), 1 );
            EXPECT_EQ( Snapshot( s ).announced, before.announced );
            continue;
        }
        EXPECT_TRUE( accepted );
        // Accepted choices announce SDA, SCL and only the lanes given a channel, each marked used.
        EXPECT_EQ( AnnouncedLabels( s, true ), c.announced );
        EXPECT_EQ( s.mSdaChannel, c.sda );
        EXPECT_EQ( s.mSdaLaneChannels[ 0 ], c.sda1 );
        EXPECT_EQ( s.mSdaLaneChannels[ 2 ], c.sda3 );
    }
}

TEST( Settings, ListValuesAreTruncatedToIntegers )
{
    struct Case
    {
        double value;
        S32 expected;
    };
    // Conversion truncates toward zero, clamps out-of-range values to the S32 limits and maps NaN
    // to 0. For example, 1.9 gives 1, -1.5 gives -1 and 1e12 gives 2147483647.
    const Case cases[] = { { 2.0, 2 }, { 1.9, 1 }, { -1.5, -1 }, { 1e12, std::numeric_limits<S32>::max() },
                           { -1e12, std::numeric_limits<S32>::min() }, { std::nan( "" ), 0 } };
    for( const Case& c : cases )
    {
        I3cAnalyzerSettings s;
        // Distinct, assigned SDA and SCL let the list values through to the getters.
        Choose( s, Ch( 1 ), Ch( 0 ), cNone, cNone, cNone );
        for( const char* title : { "I3C Version", "Starting I3C Mode", "Address Display (SDR/I2C Legacy)",
                                   "Default S+Addr/R Decoding", "Default ML Coding (HDR-BT)" } )
            ListInterface( s, title )->SetNumber( c.value );
        // Numbers outside every list, such as -1 or 2147483647, are still accepted; no list value
        // is checked against its entries.
        ASSERT_TRUE( s.SetSettingsFromInterfaces() );
        EXPECT_EQ( s.GetI3cVersion(), c.expected ) << c.value;
        EXPECT_EQ( s.GetAmbiguousByteHandler(), c.expected ) << c.value;
        EXPECT_EQ( s.GetAddressDisplayFormat(), c.expected ) << c.value;
        EXPECT_EQ( s.GetStartingMode(), c.expected ) << c.value;
        EXPECT_EQ( s.GetDefaultMlCoding(), c.expected ) << c.value;
    }
}

TEST( Settings, SaveThenLoadRestoresChannelsStartingModeAndMlCoding )
{
    I3cAnalyzerSettings saved;
    Choose( saved, Ch( 3 ), Ch( 2 ), Ch( 4 ), cNone, Ch( 6 ) );
    ListInterface( saved, "Starting I3C Mode" )->SetNumber( 2 );
    ListInterface( saved, "Default ML Coding (HDR-BT)" )->SetNumber( 1 );
    ListInterface( saved, "I3C Version" )->SetNumber( 0 );
    ListInterface( saved, "Default S+Addr/R Decoding" )->SetNumber( 2 );
    ListInterface( saved, "Address Display (SDR/I2C Legacy)" )->SetNumber( 1 );
    ASSERT_TRUE( saved.SetSettingsFromInterfaces() );
    const std::string text = saved.SaveSettings();

    I3cAnalyzerSettings loaded;
    loaded.LoadSettings( text.c_str() );
    // Loading the string just saved must raise no assertion.
    EXPECT_TRUE( standin::TakeAssertions().empty() );
    EXPECT_EQ( loaded.mSdaChannel, Ch( 3 ) );
    EXPECT_EQ( loaded.mSclChannel, Ch( 2 ) );
    EXPECT_EQ( loaded.mSdaLaneChannels[ 0 ], Ch( 4 ) );
    EXPECT_EQ( loaded.mSdaLaneChannels[ 1 ], cNone );
    EXPECT_EQ( loaded.mSdaLaneChannels[ 2 ], Ch( 6 ) );
    EXPECT_EQ( loaded.GetStartingMode(), 2 );
    EXPECT_EQ( loaded.GetDefaultMlCoding(), 1 );
    // Not in the string: these keep their values.
    EXPECT_EQ( loaded.GetI3cVersion(), I3cAnalyzerSettings::V1_1_1 );
    EXPECT_EQ( loaded.GetAmbiguousByteHandler(), I3cAnalyzerSettings::PresumeIbi );
    EXPECT_EQ( loaded.GetAddressDisplayFormat(), 0 );
    // Shown in the interfaces and announced as used.
    EXPECT_EQ( ChannelInterface( loaded, "SDA" )->GetChannel(), Ch( 3 ) );
    EXPECT_EQ( ChannelInterface( loaded, "SDA3" )->GetChannel(), Ch( 6 ) );
    EXPECT_EQ( ListInterface( loaded, "Starting I3C Mode" )->GetNumber(), 2.0 );
    EXPECT_EQ( ListInterface( loaded, "Default ML Coding (HDR-BT)" )->GetNumber(), 1.0 );
    // SDA2 was left unassigned, so only SDA, SCL and the two assigned lanes are announced after
    // loading.
    EXPECT_EQ( AnnouncedLabels( loaded, true ), ( std::vector<std::string>{ "SDA", "SCL", "SDA1", "SDA3" } ) );
    // Saving the loaded settings reproduces the same string character for character.
    EXPECT_EQ( std::string( loaded.SaveSettings() ), text );
    // The layout: tag, SDA, SCL, the three lanes, starting mode, ML coding.
    EXPECT_EQ( text, SettingsString( Ch( 3 ), Ch( 2 ), Ch( 4 ), cNone, Ch( 6 ), 2, 1 ) );
}

TEST( Settings, OptionalFieldsDefaultAndNumbersLoadUnchecked )
{
    I3cAnalyzerSettings s;
    // Assigns every lane and sets non-zero modes first, so the shorter strings that follow visibly
    // reset them.
    s.LoadSettings( SettingsString( Ch( 1 ), Ch( 0 ), Ch( 2 ), Ch( 3 ), Ch( 4 ), 2, 2 ).c_str() );

    // Tag, SDA and SCL only: lanes unassigned, SDR start, single lane.
    s.LoadSettings( SettingsString( Ch( 5 ), Ch( 6 ), Ch( 2 ), Ch( 3 ), Ch( 4 ), 2, 2, 3 ).c_str() );
    EXPECT_EQ( s.mSdaChannel, Ch( 5 ) );
    EXPECT_EQ( s.mSdaLaneChannels[ 0 ], cNone );
    EXPECT_EQ( s.mSdaLaneChannels[ 2 ], cNone );
    // Fields absent from the string fall back to unassigned lanes and mode 0 rather than keeping
    // the previous load's values.
    EXPECT_EQ( s.GetStartingMode(), 0 );
    EXPECT_EQ( s.GetDefaultMlCoding(), 0 );
    EXPECT_EQ( AnnouncedLabels( s, true ), ( std::vector<std::string>{ "SDA", "SCL" } ) );

    // Cut after the starting mode.
    s.LoadSettings( SettingsString( Ch( 1 ), Ch( 0 ), Ch( 2 ), Ch( 3 ), Ch( 4 ), 1, 2, 7 ).c_str() );
    EXPECT_EQ( s.GetStartingMode(), 1 );
    EXPECT_EQ( s.GetDefaultMlCoding(), 0 );

    // Numbers are stored as loaded, without range checks, so 0xFFFFFFFF read as S32 is -1.
    s.LoadSettings( SettingsString( 7, 0xFFFFFFFFu ).c_str() );
    EXPECT_EQ( s.GetStartingMode(), 7 );
    EXPECT_EQ( s.GetDefaultMlCoding(), -1 );
    EXPECT_TRUE( standin::TakeAssertions().empty() );
}

TEST( Settings, ForeignOrTruncatedStringIsReportedAndChangesNothing )
{
    const std::string valid = SettingsString( Ch( 1 ), Ch( 0 ), Ch( 2 ), cNone, Ch( 4 ), 2, 1 );
    // Empty text, text that is not a settings archive, a foreign tag, and strings cut before SCL
    // is complete must all be refused.
    const std::string bad[] = {
        "",
        "not an archive at all",
        SettingsString( Ch( 5 ), Ch( 6 ), cNone, cNone, cNone, 0, 0, 8, "SomeOtherAnalyzer" ),
        SettingsString( Ch( 5 ), Ch( 6 ), cNone, cNone, cNone, 0, 0, 1 ), // tag only
        SettingsString( Ch( 5 ), Ch( 6 ), cNone, cNone, cNone, 0, 0, 2 ), // tag and SDA
        // Cut inside the SCL entry.
        SettingsString( Ch( 1 ), Ch( 0 ), cNone, cNone, cNone, 0, 0, 3 ).substr(
            0, SettingsString( Ch( 1 ), Ch( 0 ), cNone, cNone, cNone, 0, 0, 3 ).size() - 1 ),
    };
    I3cAnalyzerSettings s;
    s.LoadSettings( valid.c_str() );
    // Clears whatever the valid load reported, so each bad string's assertions are counted on
    // their own.
    standin::TakeAssertions();
    const Snapshot before( s );
    for( const std::string& text : bad )
    {
        s.LoadSettings( text.c_str() );
        // Each refused string must raise exactly one assertion with this fixed text.
        EXPECT_EQ( standin::TakeAssertions(),
                   std::vector<std::string>{ "ZorvaI3CAnalyzer: Provided with a settings string that doesn't belong to us;" } )
            << text;
        EXPECT_TRUE( Snapshot( s ) == before ) << text;
    }
    // A null string is refused too, raising one assertion and changing nothing.
    s.LoadSettings( nullptr );
    EXPECT_EQ( standin::TakeAssertions().size(), 1u );
    EXPECT_TRUE( Snapshot( s ) == before );
}
