#pragma once
// A minimal analyzer for driving the stand-in's worker: its WorkerThread runs a body given by
// the test, and reports when its stack unwinds.
#include <Analyzer.h>
#include <AnalyzerResults.h>
#include <standin/Session.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

class PlainResults : public AnalyzerResults
{
  public:
    void GenerateBubbleText( U64, Channel&, DisplayBase ) override {}
    void GenerateExportFile( const char*, DisplayBase, U32 ) override {}
    void GenerateFrameTabularText( U64, DisplayBase ) override {}
    void GeneratePacketTabularText( U64, DisplayBase ) override {}
    void GenerateTransactionTabularText( U64, DisplayBase ) override {}
};

class TestAnalyzer : public Analyzer2
{
  public:
    using Body = std::function<void( TestAnalyzer& )>;

    // `unwound` is set when WorkerThread's stack unwinds or the body returns; it must outlive
    // the analyzer.
    TestAnalyzer( Body body, std::atomic<bool>* unwound = nullptr ) : mBody( std::move( body ) ), mUnwound( unwound ) {}
    ~TestAnalyzer() override { KillThread(); }

    void WorkerThread() override
    {
        struct Guard
        {
            std::atomic<bool>* flag;
            ~Guard()
            {
                if( flag != nullptr )
                    flag->store( true );
            }
        } guard{ mUnwound };
        mBody( *this );
    }
    U32 GenerateSimulationData( U64, U32, SimulationChannelDescriptor** ) override { return 0; }
    U32 GetMinimumSampleRateHz() override { return 0; }
    const char* GetAnalyzerName() const override { return "test"; }
    bool NeedsRerun() override { return false; }
    void SetupResults() override {}

  private:
    Body mBody;
    std::atomic<bool>* mUnwound;
};

// The two lines every capture of these tests has.
inline const Channel cScl( 7, 0 );
inline const Channel cSda( 7, 1 );

// One position the edge walk stopped at.
struct WalkStep
{
    U64 sample;
    BitState scl;
    BitState sda;
    bool operator==( const WalkStep& other ) const
    {
        return sample == other.sample && scl == other.scl && sda == other.sda;
    }
};

// The edge search of the plug-in's line decoders: step both cursors to the earlier of their
// next edges; when neither has one, wait on SDA and search again. Calls step( sample, scl,
// sda ) at the start and after each move. Never returns.
template <typename Step>
void WalkEdges( Analyzer& analyzer, Step&& step )
{
    AnalyzerChannelData* scl = analyzer.GetAnalyzerChannelData( cScl );
    AnalyzerChannelData* sda = analyzer.GetAnalyzerChannelData( cSda );
    step( scl->GetSampleNumber(), scl->GetBitState(), sda->GetBitState() );
    for( ;; )
    {
        const bool sclMore = scl->DoMoreTransitionsExistInCurrentData();
        const bool sdaMore = sda->DoMoreTransitionsExistInCurrentData();
        U64 next;
        if( sclMore && sdaMore )
            next = std::min( scl->GetSampleOfNextEdge(), sda->GetSampleOfNextEdge() );
        else if( sclMore )
            next = scl->GetSampleOfNextEdge();
        else if( sdaMore )
            next = sda->GetSampleOfNextEdge();
        else
        {
            sda->GetSampleOfNextEdge();
            continue;
        }
        scl->AdvanceToAbsPosition( next );
        sda->AdvanceToAbsPosition( next );
        step( next, scl->GetBitState(), sda->GetBitState() );
    }
}

inline void WalkEdges( Analyzer& analyzer, std::vector<WalkStep>& walk )
{
    WalkEdges( analyzer,
               [ &walk ]( U64 sample, BitState scl, BitState sda ) { walk.push_back( { sample, scl, sda } ); } );
}
