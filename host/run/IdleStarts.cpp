/*
 * Resets every count and sample, then takes the lines' levels at sample 0.
 */
#include "IdleStarts.h"

void IdleStarts::Begin( BitState scl, BitState sda )
{
    *this = IdleStarts();
    mSclHigh = scl == BIT_HIGH;
    mSdaHigh = sda == BIT_HIGH;
    mIdle = mIdleBefore = mSclHigh && mSdaHigh;
}
