#pragma once
// What a run counts of the plug-in's results for what it says after them, kept or not: the
// frames marked undersampled, whether any frame holds a byte, and where the SDR decoder found SDA
// changing on the sample of an SCL edge, by how it read them.
#include "HostTypes.h"
#include <AnalyzerResults.h>
#include <standin/Session.h>
#include <atomic>
#include <memory>

class ResultWatch
{
  public:
    // Before the worker starts; `scl` and `sda` are the channels the plug-in reads as such.
    ResultWatch( standin::Session& session, const Channel& scl, const Channel& sda );
    // Once the worker has committed everything.
    void Fill( AnalyzerResults& results, RunReport& report ) const;

  private:
    // Shared with the session's watch, which a plug-in that cannot be stopped may still call.
    struct Marks
    {
        std::atomic<U64> marked{ 0 }, atRise{ 0 }, bitsAtRise{ 0 }, fallsAfterRise{ 0 };
        // Worker only: its cursors, found at the first mark, and the latest X at a rise that left
        // SDA high (0: none).
        AnalyzerChannelData *scl = nullptr, *sda = nullptr;
        U64 roseAtRise = 0;
    };
    std::shared_ptr<Marks> mMarks = std::make_shared<Marks>();
};
