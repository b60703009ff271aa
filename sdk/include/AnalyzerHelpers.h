#pragma once
#include "AnalyzerTypes.h"

class AnalyzerHelpers
{
  public:
    // Hexadecimal: "0x" and upper-case digits padded to the bit width; binary: "0b" and one
    // digit per bit; decimal: plain digits. The text is cut to fit the buffer.
    static void GetNumberString( U64 number, DisplayBase display_base, U32 num_data_bits, char* result_string,
                                 U32 result_string_max_length );
    // Seconds from the trigger with nine decimals, always a '.' as the separator.
    static void GetTimeString( U64 sample, U64 trigger_sample, U32 sample_rate_hz, char* result_string,
                               U32 result_string_max_length );
    // Reports the message (standard error and the stand-in's assertion record) and returns.
    static void Assert( const char* message );
    static U64 AdjustSimulationTargetSample( U64 target_sample, U32 sample_rate, U32 simulation_sample_rate );
};
