#pragma once
// What a run counts of the plug-in's results for what it says after them, kept or not: the
// frames marked undersampled, the frames that hold a byte, and where the SDR decoder found SDA
// changing on the sample of an SCL edge, by how it read them.
#include "HostTypes.h"
#include <AnalyzerResults.h>
#include <standin/Session.h>
#include <atomic>
#include <memory>

class ResultWatch
{
  public:
    // Before the worker starts; `scl` is the channel the plug-in reads as SCL.
    ResultWatch( standin::Session& session, const Channel& scl );
    // Once the worker has committed everything.
    void Fill( AnalyzerResults& results, RunReport& report ) const;

  private:
    // Shared with the session's watch, which a plug-in that cannot be stopped may still call.
    struct Edges
    {
        std::atomic<U64> marked{ 0 }, bitsAtRise{ 0 };
        // Worker only: its SCL cursor, found at the first mark, and the latest marked rise.
        AnalyzerChannelData* scl = nullptr;
        U64 markedRise = ~U64( 0 );
    };
    std::shared_ptr<Edges> mEdges = std::make_shared<Edges>();
};
