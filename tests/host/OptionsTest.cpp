/*
 * Checks ParseCommandLine: choice options become numeric positions in the settings lists, the
 * Given flags are set only for options named on the command line, and paths, channel names, counts
 * and the special arguments -h, --version, "-" and "--" reach their fields.
 */
#include "Options.h"
#include <gtest/gtest.h>

TEST( OptionsTest, ChoicesBecomeTheSettingsListValues )
{
    struct Case
    {
        std::vector<std::string> arguments;
        // A pointer to member, so one table can check different double fields of DecodeOptions.
        double DecodeOptions::*field;
        double value;
    } cases[] = {
        { { "--i3c-version", "1.0" }, &DecodeOptions::i3cVersion, 0 },
        { { "--i3c-version=1.2" }, &DecodeOptions::i3cVersion, 3 },
        { { "--start-mode", "HDR-BT" }, &DecodeOptions::startingMode, 2 },
        { { "--address-display", "8" }, &DecodeOptions::addressDisplay, 1 },
        { { "--read-header", "i3c" }, &DecodeOptions::readHeader, 2 },
        { { "--ml-coding", "quad" }, &DecodeOptions::mlCoding, 2 },
        { {}, &DecodeOptions::i3cVersion, 2 }, // the defaults
        { {}, &DecodeOptions::startingMode, 0 },
    };
    for( Case& c : cases )
    {
        // Every case ends with the capture path, so each parse has one; in the default cases
        // arguments[0] is then that path.
        c.arguments.push_back( "capture.csv" );
        const CommandLine line = ParseCommandLine( c.arguments );
        EXPECT_EQ( line.decode.*c.field, c.value ) << c.arguments[ 0 ];
        EXPECT_EQ( line.capturePath, "capture.csv" );
    }
}

TEST( OptionsTest, OptionsTheSettingsStringHoldsCountOnlyWhenGiven )
{
    const CommandLine plain = ParseCommandLine( { "--settings", "s", "capture.csv" } );
    // A settings string alone leaves both flags false.
    EXPECT_FALSE( plain.decode.startingModeGiven );
    EXPECT_FALSE( plain.decode.mlCodingGiven );
    const CommandLine given = ParseCommandLine( { "--start-mode", "sdr", "--ml-coding=single", "capture.csv" } );
    EXPECT_TRUE( given.decode.startingModeGiven );
    EXPECT_TRUE( given.decode.mlCodingGiven );
}

TEST( OptionsTest, PathsChannelsAndCounts )
{
    // 4294967295 is the largest 32-bit unsigned value; the trailing "--" ends the options with no
    // capture after it, and the parse still succeeds.
    const CommandLine line = ParseCommandLine( { "--simulate", "2000000", "--sample-rate", "4294967295", "-o", "out.csv",
                                                 "--table", "t", "--", } );
    EXPECT_TRUE( line.simulate );
    EXPECT_EQ( line.simulateSamples, 2000000u );
    EXPECT_EQ( line.sampleRate, 4294967295u );
    EXPECT_EQ( line.decode.exportPath, "out.csv" );
    EXPECT_EQ( line.tablePath, "t" );
    const CommandLine channels = ParseCommandLine( { "c.csv", "--scl", "3", "--sda2", "D2" } );
    EXPECT_EQ( channels.decode.scl, "3" );
    // SDA not named keeps its default channel name.
    EXPECT_EQ( channels.decode.sda, "SDA" );
    // --sda2 fills the second lane, lanes[1].
    EXPECT_EQ( channels.decode.lanes[ 1 ], "D2" );
    // After "--" a name beginning with '-' is a capture file.
    EXPECT_EQ( ParseCommandLine( { "--", "-odd.csv" } ).capturePath, "-odd.csv" );
    EXPECT_TRUE( ParseCommandLine( { "-h" } ).help );
    // --version needs no capture, and is no channel's name.
    EXPECT_TRUE( ParseCommandLine( { "--version" } ).version );
    EXPECT_THROW( ParseCommandLine( { "c.csv", "--scl", "--version" } ), UsageError );
    // "-" is standard output, as no -o is; a value that begins with '-' is given inline.
    EXPECT_EQ( ParseCommandLine( { "-o", "-", "c.csv" } ).decode.exportPath, "" );
    EXPECT_EQ( ParseCommandLine( { "--scl=-x", "c.csv" } ).decode.scl, "-x" );
}
