#pragma once
// sigrok-cli's CSV output (-O csv): comment lines (libsigrok, the channels, the sample rate), a
// row of column labels, then rows of levels: one per sample, or with dedup=true one per change
// (and the first and last sample of each block sigrok-cli handled). With time=true each row
// starts with a time: sample n at (n + 1) times the sample period cut to a whole number of the
// largest unit (s, ms, us, ns, ps) in which the period is one or more, 166 ns at 6 MHz. Such
// times drift from the samples' own, so they are mapped back through that cut period.
#include "TimeGrid.h"
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Whether a text file's first line is sigrok-cli's CSV: its first comment line, or (without
// them) its "logic" labels over each channel's column.
bool SigrokCliCsv( std::string_view firstLine );

// A row's time as the time of its sample at the rate.
class SigrokCliClock
{
  public:
    SigrokCliClock() = default;
    SigrokCliClock( TimeUnits period, U64 rate ) : mPeriod( period ), mRate( rate ) {}
    bool Any() const { return mPeriod != 0; }
    U64 Rate() const { return mRate; }
    // False where the time is no sample's: not a whole number, one or more, of periods.
    bool SampleTime( TimeUnits& time ) const
    {
        if( time <= 0 || time % mPeriod != 0 )
            return false;
        // Split so that the product stays within 128 bits for any time read (below 10^12 s).
        const TimeUnits sample = time / mPeriod - 1;
        time = sample / mRate * cPerSecond + ( sample % mRate * cPerSecond + mRate / 2 ) / mRate;
        return true;
    }

  private:
    TimeUnits mPeriod = 0; // in the file's times
    U64 mRate = 0;
};

// How to read a sigrok-cli CSV whose times, rate and channel names are all there.
struct SigrokCliLayout
{
    size_t headerLines = 0;            // the lines before the first row
    std::string timeColumn;            // the time column's label
    std::vector<std::string> channels; // the other columns' names
    int exponent = 0;                  // of ten, in seconds: the times' unit
    const char* unitName = "seconds";
    SigrokCliClock clock;
    std::string rowTimes; // what its rows' times are, for an error
};

// Reads the first lines of a sigrok-cli CSV (`next` hands them out, false at the end): its
// comments, its labels and a few rows. CaptureError, naming the file (`path`), where it has no
// times, its rows are one per sample, its fields are separated by other than commas, or the
// comment lines with its rate and channels are missing.
SigrokCliLayout ReadSigrokCliHead( const std::string& path, const std::function<bool( std::string_view& )>& next );
