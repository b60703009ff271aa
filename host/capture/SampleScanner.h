#pragma once
// Finds, in a run of logic samples (`unit` bytes each, little-endian), the samples at which the
// chosen bits change. Runs of equal samples are passed over eight samples at a time, a word
// compare each; a busy bus changes every few samples, a quiet one not for millions.
#include <AnalyzerTypes.h>
#include <cstring>

class SampleScanner
{
  public:
    // unit: 1 to 8 bytes; mask: the chosen bits.
    SampleScanner( size_t unit, U64 mask );

    // The value at the start (the first sample's chosen bits).
    void Start( const unsigned char* sample ) { SetPrevious( Load( sample ) ); }

    // Calls changed( index, bits ) for each of the `count` samples (8 readable bytes after
    // them) whose chosen bits differ from the sample before, `bits` being those that changed.
    template <typename Changed>
    void Scan( const unsigned char* data, size_t count, Changed changed )
    {
        size_t i = 0;
        while( i < count )
        {
            if( i + 8 <= count )
            {
                const size_t differs = FirstDiffering( data + i * mUnit );
                i += differs;
                if( differs == 8 )
                    continue;
            }
            const U64 value = Load( data + i * mUnit );
            if( value != mPrevious )
            {
                changed( i, value ^ mPrevious );
                SetPrevious( value );
            }
            ++i;
        }
    }

  private:
    U64 Load( const unsigned char* sample ) const
    {
        U64 value;
        std::memcpy( &value, sample, 8 );
        return value & mMask;
    }
    // Of eight samples, the index of the first that differs from the previous one; 8 if none.
    size_t FirstDiffering( const unsigned char* group ) const
    {
        for( size_t w = 0; w < mUnit; ++w )
        {
            U64 word;
            std::memcpy( &word, group + 8 * w, 8 );
            const U64 differ = ( word ^ mPatternWords[ w ] ) & mMaskWords[ w ];
            if( differ != 0 )
                return ( 8 * w + size_t( __builtin_ctzll( differ ) ) / 8 ) / mUnit;
        }
        return 8;
    }
    void SetPrevious( U64 value );
    void Repeat( U64 value, U64* words ) const;

    size_t mUnit;
    U64 mMask, mPrevious = 0;
    // Eight samples are `mUnit` words: the previous value repeated, and the mask repeated.
    U64 mPatternWords[ 8 ], mMaskWords[ 8 ];
};
