/*
 * Identifies a capture channel by device id, index and data type. The default value, with all-ones
 * id and index, is the one UndefinedChannel returns.
 */
#include "AnalyzerTypes.h"

Channel::Channel() : mDeviceId( 0xFFFFFFFFFFFFFFFFull ), mChannelIndex( 0xFFFFFFFFu ), mDataType( DIGITAL_CHANNEL )
{
}

Channel::Channel( U64 device_id, U32 channel_index, ChannelDataType data_type )
    : mDeviceId( device_id ), mChannelIndex( channel_index ), mDataType( data_type )
{
}

bool Channel::operator==( const Channel& other ) const
{
    return mDeviceId == other.mDeviceId && mChannelIndex == other.mChannelIndex && mDataType == other.mDataType;
}

bool Channel::operator!=( const Channel& other ) const
{
    return !( *this == other );
}

const Channel& UndefinedChannel()
{
    static const Channel undefined;
    return undefined;
}
