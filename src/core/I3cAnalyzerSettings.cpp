/*
 * Builds the analyzer's settings: channel pickers for SCL, SDA and three optional extra SDA lanes,
 * plus number lists for version, starting mode, address display, ambiguous-byte handling and
 * default multi-lane coding, all registered with the base class in the constructor.
 * SetSettingsFromInterfaces checks the pickers and only then copies them into the plain fields the
 * decoders read. SaveSettings writes a tagged archive of channels, starting mode and ML coding,
 * and LoadSettings reads it back in the same order. After a load, UpdateInterfacesFromSettings
 * pushes the fields back into the pickers. AnnounceChannels runs again whenever the channel fields
 * change, so the declared channel list follows them.
 */
#include "I3cAnalyzerSettings.h"
#include <AnalyzerHelpers.h>
#include <SimpleArchive.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// SaveSettings writes this first and LoadSettings compares it first; a string that does not start
// with it is rejected whole.
const char* const cSettingsTag = "ZorvaI3CAnalyzer";
// Indexed like mSdaLaneChannels; these texts are both the picker titles and the names the lanes
// are announced under.
const char* const cLaneNames[ 3 ] = { "SDA1", "SDA2", "SDA3" };

// List values come from the host as floating-point numbers; keep the integer part, and keep
// out-of-range values (or NaN) from reaching an undefined conversion.
S32 ListValue( double value )
{
    // Every comparison with NaN is false, so without this check NaN would slip past both clamps
    // into the cast.
    if( std::isnan( value ) )
        return 0;
    if( value <= double( std::numeric_limits<S32>::min() ) )
        return std::numeric_limits<S32>::min();
    if( value >= double( std::numeric_limits<S32>::max() ) )
        return std::numeric_limits<S32>::max();
    // The cast truncates toward zero: 2.9 gives 2 and -5.7 gives -5, while 3e9 was already clamped
    // above to the S32 maximum.
    return static_cast<S32>( value );
}

// The list comes back with no entries; each caller adds its entries and, where it wants one, a
// selected number.
std::unique_ptr<AnalyzerSettingInterfaceNumberList> MakeList( const char* title, const char* tooltip )
{
    auto list = std::make_unique<AnalyzerSettingInterfaceNumberList>();
    list->SetTitleAndTooltip( title, tooltip );
    return list;
}
}

// Each field starts at the value its list selects, so a fresh object and its pickers agree before
// any load.
I3cAnalyzerSettings::I3cAnalyzerSettings()
    : mSdaChannel( UndefinedChannel() ),
      mSclChannel( UndefinedChannel() ),
      mSdaLaneChannels{ UndefinedChannel(), UndefinedChannel(), UndefinedChannel() },
      mI3cVersion( V1_1_1 ),
      mAmbiguousByteHandler( PresumeIbi ),
      mAddressDisplayFormat( 0 ),
      mStartingMode( 0 ),
      mDefaultMlCoding( 0 )
{
    mSclChannelInterface = std::make_unique<AnalyzerSettingInterfaceChannel>();
    mSclChannelInterface->SetTitleAndTooltip( "SCL", "Serial Clock Line" );
    mSclChannelInterface->SetChannel( mSclChannel );

    mSdaChannelInterface = std::make_unique<AnalyzerSettingInterfaceChannel>();
    mSdaChannelInterface->SetTitleAndTooltip( "SDA", "Serial Data Line" );
    mSdaChannelInterface->SetChannel( mSdaChannel );

    for( int lane = 0; lane < 3; ++lane )
    {
        mSdaLaneChannelInterfaces[ lane ] = std::make_unique<AnalyzerSettingInterfaceChannel>();
        mSdaLaneChannelInterfaces[ lane ]->SetTitleAndTooltip( cLaneNames[ lane ],
                                                               "Optional extra SDA data lane for Multi-Lane HDR-BT" );
        mSdaLaneChannelInterfaces[ lane ]->SetChannel( mSdaLaneChannels[ lane ] );
        // A lane may stay unassigned; AnnounceChannels and the duplicate check both skip lanes
        // left at UndefinedChannel.
        mSdaLaneChannelInterfaces[ lane ]->SetSelectionOfNoneIsAllowed( true );
    }

    mI3cVersionInterface = MakeList( "I3C Version", "I3C Version. Used especially to decode CCCs correctly." );
    mI3cVersionInterface->AddNumber( V1_0, "I3C Version 1.0", "I3C Version 1.0" );
    mI3cVersionInterface->AddNumber( V1_1, "I3C Version 1.1", "I3C Version 1.1" );
    mI3cVersionInterface->AddNumber( V1_1_1, "I3C Version 1.1.1", "I3C Version 1.1.1" );
    mI3cVersionInterface->AddNumber( V1_2, "I3C Version 1.2", "I3C Version 1.2" );
    mI3cVersionInterface->SetNumber( mI3cVersion );

    mStartingModeInterface = MakeList(
        "Starting I3C Mode",
        "I3C mode the capture starts in (use when the capture begins mid-stream without the ENTHDRn CCC)" );
    mStartingModeInterface->AddNumber( 0, "SDR (auto-detect HDR modes)",
                                       "Start in SDR and switch to HDR on the ENTHDRn CCC (default)" );
    mStartingModeInterface->AddNumber( 1, "HDR-DDR", "Assume the capture starts in HDR-DDR mode" );
    mStartingModeInterface->AddNumber( 2, "HDR-BT", "Assume the capture starts in HDR-BT mode" );
    mStartingModeInterface->SetNumber( mStartingMode );

    mAddressDisplayFormatInterface = MakeList( "Address Display (SDR/I2C Legacy)",
                                               "Target address display format in I3C SDR and I2C Legacy modes" );
    mAddressDisplayFormatInterface->AddNumber( 0, "7-bit (without R/W bit)", "Show only the 7 address bits (default)" );
    mAddressDisplayFormatInterface->AddNumber( 1, "8-bit (with R/W bit)", "Show the full 8-bit byte, R/W bit in bit 0" );

    mAmbiguousByteHandlerInterface = MakeList( "Default S+Addr/R Decoding",
                                               "Default decoding when, in SDR/I2C modes, the address header contains "
                                               "a target address and the R/W bit set to R" );
    mAmbiguousByteHandlerInterface->AddNumber( PresumeIbi, "Presume In-Band Interrupts", "Presume In-Band Interrupts" );
    mAmbiguousByteHandlerInterface->AddNumber( PresumeI2cRead, "Presume I2C Private Reads",
                                               "Presume I2C Private Reads" );
    mAmbiguousByteHandlerInterface->AddNumber( PresumeI3cRead, "Presume I3C Private Reads",
                                               "Presume I3C Private Reads" );

    mDefaultMlCodingInterface = MakeList(
        "Default ML Coding (HDR-BT)",
        "Multi-Lane coding to assume when no MLANE CCC is observed; an observed MLANE CCC overrides this" );
    mDefaultMlCodingInterface->AddNumber( 0, "Single Lane", "Single lane (SDA0 only) - default" );
    mDefaultMlCodingInterface->AddNumber( 1, "Dual Lane (Compatible)", "Dual lane (SDA0..SDA1), Compatible Mode" );
    mDefaultMlCodingInterface->AddNumber( 2, "Quad Lane (Compatible)", "Quad lane (SDA0..SDA3), Compatible Mode" );
    mDefaultMlCodingInterface->SetNumber( mDefaultMlCoding );

    // The base class receives raw pointers only; the unique_ptr members keep ownership for the
    // life of this object.
    AddInterface( mSclChannelInterface.get() );
    AddInterface( mSdaChannelInterface.get() );
    for( auto& lane : mSdaLaneChannelInterfaces )
        AddInterface( lane.get() );
    AddInterface( mI3cVersionInterface.get() );
    AddInterface( mStartingModeInterface.get() );
    AddInterface( mAddressDisplayFormatInterface.get() );
    AddInterface( mAmbiguousByteHandlerInterface.get() );
    AddInterface( mDefaultMlCodingInterface.get() );

    // One export type, id 0, offered with both a .txt and a .csv extension.
    AddExportOption( 0, "Export as text/csv file" );
    AddExportExtension( 0, "text", "txt" );
    AddExportExtension( 0, "csv", "csv" );

    // At construction every channel is still undefined, so only SDA and SCL are announced, and as
    // not used.
    AnnounceChannels( false );
}

I3cAnalyzerSettings::~I3cAnalyzerSettings() = default;

void I3cAnalyzerSettings::AnnounceChannels( bool used )
{
    // The list is rebuilt from scratch, so a lane unassigned since the last call disappears from
    // it.
    ClearChannels();
    // SDA and SCL are always announced, even while undefined; lanes are announced only when
    // assigned.
    AddChannel( mSdaChannel, "SDA", used );
    AddChannel( mSclChannel, "SCL", used );
    for( int lane = 0; lane < 3; ++lane )
        if( mSdaLaneChannels[ lane ] != UndefinedChannel() )
            AddChannel( mSdaLaneChannels[ lane ], cLaneNames[ lane ], used );
}

bool I3cAnalyzerSettings::SetSettingsFromInterfaces()
{
    const Channel sda = mSdaChannelInterface->GetChannel();
    const Channel scl = mSclChannelInterface->GetChannel();
    // If both pickers are still undefined they compare equal, so the user must choose both lines
    // before the settings are accepted.
    if( sda == scl )
    {
        SetErrorText( "SDA and SCL can't be assigned to the same input." );
        return false;
    }

    Channel lanes[ 3 ];
    // Undefined lanes stay out of the list, so several unassigned lanes never count as duplicates.
    // Example: SDA=0, SCL=1, SDA1=2, SDA2=0 gives {0,1,2,0}, and the pair i=0, j=3 rejects it.
    std::vector<Channel> inUse = { sda, scl };
    for( int lane = 0; lane < 3; ++lane )
    {
        lanes[ lane ] = mSdaLaneChannelInterfaces[ lane ]->GetChannel();
        if( lanes[ lane ] != UndefinedChannel() )
            inUse.push_back( lanes[ lane ] );
    }
    for( size_t i = 0; i < inUse.size(); ++i )
        for( size_t j = i + 1; j < inUse.size(); ++j )
            if( inUse[ i ] == inUse[ j ] )
            {
                SetErrorText( "Each lane (SDA, SCL, SDA1..SDA3) must use a distinct channel." );
                return false;
            }

    // The fields change only after every check has passed, so a rejected dialog leaves the
    // previous settings in force.
    mSdaChannel = sda;
    mSclChannel = scl;
    for( int lane = 0; lane < 3; ++lane )
        mSdaLaneChannels[ lane ] = lanes[ lane ];
    // Re-announced as used so the declared channels match the lanes just accepted.
    AnnounceChannels( true );

    // The lists answer doubles; ListValue truncates and clamps them. The enum casts below keep
    // whatever integer the list held.
    mStartingMode = ListValue( mStartingModeInterface->GetNumber() );
    mDefaultMlCoding = ListValue( mDefaultMlCodingInterface->GetNumber() );
    mI3cVersion = static_cast<I3cVersion>( ListValue( mI3cVersionInterface->GetNumber() ) );
    mAmbiguousByteHandler = static_cast<AmbiguousByteHandler>( ListValue( mAmbiguousByteHandlerInterface->GetNumber() ) );
    mAddressDisplayFormat = ListValue( mAddressDisplayFormatInterface->GetNumber() );
    return true;
}

void I3cAnalyzerSettings::LoadSettings( const char* settings )
{
    SimpleArchive archive;
    // A null string is treated as empty, which fails the tag read and takes the rejection path
    // below.
    archive.SetString( settings != nullptr ? settings : "" );

    // Read the mandatory part into locals first: a foreign or truncated string changes nothing.
    const char* tag = nullptr;
    Channel sda;
    Channel scl;
    // The && chain stops at the first failed read, and the tag is compared only once one has been
    // read.
    const bool ours = ( archive >> tag ) && tag != nullptr && std::strcmp( tag, cSettingsTag ) == 0 &&
                      ( archive >> sda ) && ( archive >> scl );
    if( !ours )
    {
        // Returning here leaves every setting and picker as it was.
        AnalyzerHelpers::Assert( "ZorvaI3CAnalyzer: Provided with a settings string that doesn't belong to us;" );
        return;
    }

    // Lanes and numbers are optional: older strings end before them. A failed read leaves the
    // archive failed, so everything after it keeps its default.
    Channel lanes[ 3 ] = { UndefinedChannel(), UndefinedChannel(), UndefinedChannel() };
    // Each lane is read on its own; a lane missing from the string stays UndefinedChannel.
    for( Channel& lane : lanes )
    {
        Channel read;
        if( archive >> read )
            lane = read;
    }
    // The zero defaults match the constructor's (SDR with auto-detect, single lane), so a string
    // that ends before them restores those.
    U32 startingMode = 0;
    U32 mlCoding = 0;
    archive >> startingMode;
    archive >> mlCoding;

    mSdaChannel = sda;
    mSclChannel = scl;
    for( int lane = 0; lane < 3; ++lane )
        mSdaLaneChannels[ lane ] = lanes[ lane ];
    // SaveSettings stored these as U32; the list values 0 to 2 come back unchanged.
    mStartingMode = static_cast<S32>( startingMode );
    mDefaultMlCoding = static_cast<S32>( mlCoding );

    // Only channels, starting mode and ML coding come from the string; version, ambiguous-byte
    // handling and address format keep their current values.
    AnnounceChannels( true );
    // Shows the loaded values in the pickers so that a later SetSettingsFromInterfaces reads them
    // back.
    UpdateInterfacesFromSettings();
}

const char* I3cAnalyzerSettings::SaveSettings()
{
    SimpleArchive archive;
    // The write order is the read order of LoadSettings: tag, SDA, SCL, three lanes (undefined
    // ones too), starting mode, ML coding.
    archive << cSettingsTag;
    archive << mSdaChannel;
    archive << mSclChannel;
    for( const Channel& lane : mSdaLaneChannels )
        archive << lane;
    archive << static_cast<U32>( mStartingMode );
    archive << static_cast<U32>( mDefaultMlCoding );
    // The returned text comes from SetReturnString rather than the local archive, which is
    // destroyed when this function returns.
    return SetReturnString( archive.GetString() );
}

void I3cAnalyzerSettings::UpdateInterfacesFromSettings()
{
    mSdaChannelInterface->SetChannel( mSdaChannel );
    mSclChannelInterface->SetChannel( mSclChannel );
    for( int lane = 0; lane < 3; ++lane )
        mSdaLaneChannelInterfaces[ lane ]->SetChannel( mSdaLaneChannels[ lane ] );
    // Only the two lists that LoadSettings restores are refreshed here.
    mStartingModeInterface->SetNumber( static_cast<U32>( mStartingMode ) );
    mDefaultMlCodingInterface->SetNumber( static_cast<U32>( mDefaultMlCoding ) );
}
