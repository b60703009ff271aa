/*
 * Tests HLSMHandlerT, which holds one machine for each data mode and routes each Decode to the
 * machine of the current mode. ScriptedMachine stands in for every machine: it answers the next
 * mode from its script and records each step and exit in gJournal, so the tests read the order of
 * calls. The fixture builds a handler from a settings string carrying the starting mode and the
 * multi-lane coding, with placeholder channel pointers, and SetUp clears the journal before each
 * test. The tests also follow the handler's multi-lane configuration, which it publishes through
 * CCCAnalyzer::mMlConfig and clears on destruction.
 */
#include "CoreTestSupport.h"
#include "ccc/CCCAnalyzer.h"
#include "core/I3cHighLevelStateMachineHandler.h"
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace coretest;

namespace
{
std::vector<std::string> gJournal;

// A machine that answers from a script (its own mode once the script is spent) and writes
// every call into the journal: "S" for a step of the SDR machine, "S>1" for its exit to 1.
template <I3C::I3CDataMode Mode>
class ScriptedMachine final : public GenericHLSM
{
  public:
    // The fold hands every argument after settings, SDA and SCL to a Take overload, which keeps
    // the configuration pointer and the lane array and ignores the rest.
    template <typename... Rest>
    ScriptedMachine( I3cAnalyzerSettings*, AnalyzerChannelData*, AnalyzerChannelData*, Rest... rest )
    {
        ( Take( rest ), ... );
    }

    I3C::I3CDataMode ProcessLowLevelCommunicationEvent() override
    {
        gJournal.push_back( Name() );
        // Records the default coding at each step, so a test sees the value the machine saw when
        // it ran.
        if( mConfig != nullptr )
            mCodingSeen.push_back( mConfig->defaultCoding );
        // An empty script keeps the machine in its own mode.
        if( answers.empty() )
            return Mode;
        const I3C::I3CDataMode next = answers.front();
        answers.pop_front();
        return next;
    }

    void ExitToNextMode( I3C::I3CDataMode next ) override
    {
        gJournal.push_back( Name() + ">" + std::to_string( int( next ) ) );
    }

    std::deque<I3C::I3CDataMode> answers;
    const I3C::MultiLaneConfig* mConfig = nullptr;
    I3cLaneChannels mLanes{};
    std::vector<I3C::MlCoding> mCodingSeen;

  private:
    // Journal letters: S for SDR, D for HDR-DDR, B for HDR-BT.
    static std::string Name() { return Mode == I3C::Sdr ? "S" : Mode == I3C::HdrDdr ? "D" : "B"; }
    void Take( I3C::MultiLaneConfig* config ) { mConfig = config; }
    void Take( const I3cLaneChannels& lanes ) { mLanes = lanes; }
    // The catch-all overload for any other constructor argument.
    template <class T>
    void Take( const T& )
    {
    }
};

typedef HLSMHandlerT<ScriptedMachine<I3C::Sdr>, ScriptedMachine<I3C::HdrDdr>, ScriptedMachine<I3C::HdrBt>> TestHandler;

struct Dispatcher : testing::Test
{
    I3cAnalyzerSettings settings;
    // These are placeholders that are compared only by value; the scripted machines never read
    // through them.
    AnalyzerChannelData* const sda = reinterpret_cast<AnalyzerChannelData*>( 0x10 );
    AnalyzerChannelData* const scl = reinterpret_cast<AnalyzerChannelData*>( 0x20 );
    // The lanes are SDA, one extra lane, and two absent lanes.
    I3cLaneChannels lanes{ sda, reinterpret_cast<AnalyzerChannelData*>( 0x30 ), nullptr, nullptr };

    void SetUp() override { gJournal.clear(); }

    std::unique_ptr<TestHandler> Build( U32 startingMode, U32 mlCoding )
    {
        settings.LoadSettings( SettingsString( startingMode, mlCoding ).c_str() );
        return std::make_unique<TestHandler>( &settings, sda, scl, lanes, nullptr, 1000000 );
    }
};
}

TEST_F( Dispatcher, StartingModeChoosesTheFirstMachine )
{
    // 7 and the largest value both fall back to SDR.
    const std::pair<U32, I3C::I3CDataMode> cases[] = {
        { 0, I3C::Sdr }, { 1, I3C::HdrDdr }, { 2, I3C::HdrBt }, { 7, I3C::Sdr }, { 0xFFFFFFFFu, I3C::Sdr } };
    for( const auto& c : cases )
    {
        auto handler = Build( c.first, 0 );
        EXPECT_EQ( handler->GetCurrentMode(), c.second ) << c.first;
        gJournal.clear();
        handler->Decode();
        // Decode steps only the starting machine, once.
        const char* expected = c.second == I3C::Sdr ? "S" : c.second == I3C::HdrDdr ? "D" : "B";
        EXPECT_EQ( gJournal, std::vector<std::string>{ expected } ) << c.first;
    }
}

TEST_F( Dispatcher, MlCodingSettingGivesTheDefaultCoding )
{
    // 3 and out-of-range values fall back to single lane.
    const std::pair<U32, I3C::MlCoding> cases[] = { { 0, I3C::SingleLane },
                                                    { 1, I3C::DualLaneCompatible },
                                                    { 2, I3C::QuadLaneCompatible },
                                                    { 3, I3C::SingleLane },
                                                    { 0xFFFFFFFEu, I3C::SingleLane } };
    for( const auto& c : cases )
    {
        auto handler = Build( 0, c.first );
        EXPECT_EQ( handler->GetMultiLaneConfig().defaultCoding, c.second ) << c.first;
        EXPECT_TRUE( handler->GetMultiLaneConfig().targetCoding.empty() );
        // The handler points the shared CCC pointer at its own configuration.
        EXPECT_EQ( CCCAnalyzer::mMlConfig, &handler->GetMultiLaneConfig() );
        EXPECT_EQ( handler->Bt().mConfig, &handler->GetMultiLaneConfig() );
        EXPECT_EQ( handler->Bt().mLanes, lanes );
    }
}

TEST_F( Dispatcher, HdrBtStartSeesTheQuadLaneDefault )
{
    auto handler = Build( 2, 2 );
    handler->Decode();
    EXPECT_EQ( handler->Bt().mCodingSeen, std::vector<I3C::MlCoding>{ I3C::QuadLaneCompatible } );
}

TEST_F( Dispatcher, SwitchesOnAnotherModeAndExitsTheLeftMachineOnce )
{
    auto handler = Build( 0, 0 );
    handler->Sdr().answers = { I3C::Sdr, I3C::HdrDdr, I3C::HdrBt };
    handler->Ddr().answers = { I3C::HdrDdr, I3C::Sdr };
    handler->Bt().answers = { I3C::Sdr };
    const std::vector<I3C::I3CDataMode> modes = { I3C::Sdr,   I3C::HdrDdr, I3C::HdrDdr, I3C::Sdr,
                                                  I3C::HdrBt, I3C::Sdr,    I3C::Sdr };
    for( I3C::I3CDataMode mode : modes )
    {
        handler->Decode();
        EXPECT_EQ( handler->GetCurrentMode(), mode );
    }
    // Traced: SDR stays, then answers 1, so it is exited as "S>1"; the switch itself steps no
    // machine, so DDR first runs on the next Decode; DDR stays, then answers 0; SDR answers 2; BT
    // answers 0; and SDR, its script spent, stays.
    EXPECT_EQ( gJournal, ( std::vector<std::string>{ "S", "S", "S>1", "D", "D", "D>0", "S", "S>2", "B", "B>0", "S" } ) );
}

TEST_F( Dispatcher, UnknownModeFallsBackToSdrInsteadOfEndingTheProcess )
{
    auto handler = Build( 1, 0 );
    // 7 names no mode: DDR is still exited with 7, then SDR becomes current.
    handler->Ddr().answers = { static_cast<I3C::I3CDataMode>( 7 ) };
    handler->Decode();
    EXPECT_EQ( handler->GetCurrentMode(), I3C::Sdr );
    handler->Decode();
    EXPECT_EQ( gJournal, ( std::vector<std::string>{ "D", "D>7", "S" } ) );
}

TEST_F( Dispatcher, DestructionClearsOnlyItsOwnConfigurationPointer )
{
    auto first = Build( 0, 0 );
    {
        auto second = Build( 0, 1 );
        EXPECT_EQ( CCCAnalyzer::mMlConfig, &second->GetMultiLaneConfig() );
        // Resetting the first handler leaves the pointer alone, because it points at the second
        // handler's configuration; leaving the block destroys the second, which clears it.
        first.reset(); // the pointer is the second's: it stays
        EXPECT_EQ( CCCAnalyzer::mMlConfig, &second->GetMultiLaneConfig() );
    }
    EXPECT_EQ( CCCAnalyzer::mMlConfig, nullptr );
}
