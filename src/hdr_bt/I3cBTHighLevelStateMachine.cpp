/*
 * Decodes HDR-BT one low-level event at a time. Bytes carry a message through its header,
 * transition bytes, data blocks and CRC block; an exit or restart pattern ends it, and a STOP
 * after an exit returns to SDR. Each byte is committed at once through Commit, which packs the
 * block index with the byte and attaches a template list by address. The header fixes read/write
 * and the CRC width, the transition and data bytes feed the running CRC, and the CRC block checks
 * it. After each event, the lane count resolved from the target address goes back to the line
 * decoder.
 */
#include "I3cBTHighLevelStateMachine.h"
#include "../core/I3cDebugLogger.h"

I3cBTStateMachine::I3cBTStateMachine( I3cAnalyzerSettings* settings, AnalyzerChannelData* sda,
                                      AnalyzerChannelData* scl, const I3cLaneChannels& lanes,
                                      I3C::MultiLaneConfig* mlConfig, I3cAnalyzerResults* results )
    : mLowLevel( settings, sda, scl, lanes, results ), mSettings( settings ), mResults( results ), mMlConfig( mlConfig )
{
}

// The call returns HdrBt to stay in this mode. After an exit, any event but STOP leaves for SDR
// instead. The lane phase is set after every event, so the next bits are read with the new state's
// lane count.
I3C::I3CDataMode I3cBTStateMachine::ProcessLowLevelCommunicationEvent()
{
    mEvent = mLowLevel.GetEvent();
    I3C::I3CDataMode next = I3C::HdrBt;
    switch( mEvent.mType )
    {
    case I3cBTLowLevelStateMachine::BtByte:
        if( mState == BtAfterExit )
        {
            mState = BtIdle;
            next = I3C::Sdr;
        }
        else
            OnByte();
        break;
    case I3cBTLowLevelStateMachine::BtHdrExit:
    case I3cBTLowLevelStateMachine::BtHdrRestart:
        if( mState == BtAfterExit )
        {
            mState = BtIdle;
            next = I3C::Sdr;
        }
        else
            OnPattern( mEvent.mType == I3cBTLowLevelStateMachine::BtHdrExit );
        break;
    case I3cBTLowLevelStateMachine::BtStop:
        next = OnStop();
        break;
    }
    ApplyLanePhaseForCurrentState();
    return next;
}

void I3cBTStateMachine::ExitToNextMode( I3C::I3CDataMode nextMode )
{
    // The machine is idle and the cursors stand at the STOP; only the line levels will be
    // stale by the next entry.
    if( nextMode != I3C::Sdr )
    {
        DebugLogger::GetInstance()->PrintLog( "Unsupported mode change" );
        return;
    }
    mLowLevel.RebaselineOnReturn();
}

// A byte in idle or straight after a CRC block opens a new header, so one message may follow
// another with no pattern between them.
void I3cBTStateMachine::OnByte()
{
    switch( mState )
    {
    case BtIdle:
    case BtAfterCrc:
        StartHeader();
        break;
    case BtHeader:
        OnHeaderByte();
        break;
    case BtTransition:
        OnTransitionByte();
        break;
    case BtDataBlock:
        OnDataByte();
        break;
    case BtCrcBlock:
        OnCrcByte();
        break;
    case BtAfterExit:
    case BtError:
        break; // bytes of a broken message are dropped
    }
}

void I3cBTStateMachine::OnPattern( bool exit )
{
    if( mState == BtDataBlock )
    {
        // The block was cut short. The pattern still ends the message: a restart starts the
        // next one, an exit leaves only the STOP to wait for.
        Commit( I3cBT::BtError, mEvent.mValue, I3cBT::cTextBTUnknown );
        mState = exit ? BtError : BtIdle;
        return;
    }
    // A restart anywhere else ends the message at once; its CRC is never compared.
    if( exit )
        Commit( I3cBT::BtHdrExit, mEvent.mValue, I3C::cTextHDRExit );
    else
        Commit( I3cBT::BtHdrRestart, mEvent.mValue, I3C::cTextHDRRestart );
    // An exit leaves only the STOP to wait for, while a restart lets the next byte start a header.
    mState = exit ? BtAfterExit : BtIdle;
}

// Only a STOP after an exit or an error is committed and ends the mode. A STOP cutting a data
// block commits an error frame and stays in HDR-BT, in BtError, until a STOP comes.
I3C::I3CDataMode I3cBTStateMachine::OnStop()
{
    switch( mState )
    {
    case BtAfterExit:
    case BtError:
        mFrame.SetupFrame( I3cBT::BtStop, mEvent );
        CommitFrame();
        mState = BtIdle;
        return I3C::Sdr;
    case BtDataBlock:
        Commit( I3cBT::BtError, mEvent.mValue, I3cBT::cTextBTUnknown );
        mState = BtError;
        return I3C::HdrBt;
    default:
        return I3C::HdrBt; // a STOP comes only after an exit; nothing to do elsewhere
    }
}

// ResetHeader clears the read and CRC32 values of the previous message. The first byte has index
// 0, so its value is the byte alone.
void I3cBTStateMachine::StartHeader()
{
    ResetHeader();
    mHeader[ 0 ] = EventByte();
    mHeaderCount = 1;
    Commit( I3cBT::BtHeader, EventByte(), I3cBT::cTextBTHeader );
    mState = BtHeader;
}

// Header bytes 1 to 5 are committed plain. The seventh byte completes the header: byte 5 is the
// control byte, and mCrc32 must be set before ResetCrc picks the start value. The parity covers
// bytes 0 to 4 against the control byte, and bit 1 of the last byte is the NACK. The lane count
// resolved here takes effect in BtTransition.
void I3cBTStateMachine::OnHeaderByte()
{
    const U8 index = mHeaderCount;
    const U8 byte = EventByte();
    mHeader[ index ] = byte;
    ++mHeaderCount;
    if( mHeaderCount < cHeaderLength )
    {
        Commit( I3cBT::BtHeader, ( U64( index ) << 8 ) | byte, I3cBT::cTextBTHeader );
        return;
    }
    const U8 control = mHeader[ 5 ];
    mRead = control & 0x01;
    mCrc32 = control & 0x02;
    ResetCrc();
    U8 flags = 0;
    if( !CheckHeaderParity( { { mHeader[ 0 ], mHeader[ 1 ], mHeader[ 2 ], mHeader[ 3 ], mHeader[ 4 ] } }, control ) )
        flags |= I3cBT::FlagHeaderParity;
    if( byte & 0x02 )
        flags |= I3cBT::FlagNack;
    Commit( I3cBT::BtHeader, ( U64( index ) << 8 ) | byte, I3cBT::cTextBTHeader, flags );
    ResetDataBlock();
    mResolvedLaneCount = ResolveLaneCountFromHeader();
    mState = BtTransition;
}

// A transition byte for a read with neither term nor last, and bit 4 set, is a delay. It stays out
// of the CRC, opens no data, and waits for another transition byte. Otherwise, for last, 0x37
// gives 2 * 3 + 2 = 8 valid bytes of the 32 still to come. Term leads to the CRC block with no
// data, and term is checked before delay. Index 0xFF stands in the frame, and the bubble shows the
// transition word instead.
void I3cBTStateMachine::OnTransitionByte()
{
    const U8 t = UnswizzleTransition( EventByte() );
    mTransition = t;
    mTerm = !( t & 0x02 );
    mLast = t & 0x04;
    mDelay = !mTerm && !mLast && mRead && ( t & 0x10 );
    mTransitionFlags = I3cBT::FlagTransition;
    if( !( CheckTransitionParity( t ) && ( t & 0x01 ) ) )
        mTransitionFlags |= I3cBT::FlagTransitionParity;
    if( mTerm )
        mTransitionFlags |= I3cBT::FlagTerm;
    if( mDelay )
        mTransitionFlags |= I3cBT::FlagDelay;

    if( mDelay )
    {
        mValidLength = cDataBlockLength;
        mDataToCome = 0;
    }
    else
    {
        mValidLength = mLast ? static_cast<U8>( 2 * ( t >> 4 ) + 2 ) : cDataBlockLength;
        mDataToCome = mTerm ? 0 : cDataBlockLength;
        UpdateCrc( t );
    }
    mDataReceived = 0;
    mDataIndex = 0;
    Commit( I3cBT::BtData, 0xFF00 | t, I3cBT::cTextBTData, mTransitionFlags );

    if( mTerm )
    {
        ResetCrcBlock();
        mState = BtCrcBlock;
        ResetDataBlock();
    }
    else if( mDelay )
    {
        mState = BtTransition;
        ResetDataBlock();
    }
    else
        mState = BtDataBlock;
}

// All 32 bytes of a block are committed, but only the first mValidLength enter the CRC. With 8
// valid, bytes 0 to 7 count and 8 to 31 do not. After the block, last leads to the CRC block and
// anything else to the next transition byte.
void I3cBTStateMachine::OnDataByte()
{
    const U8 byte = EventByte();
    if( mDataReceived < mValidLength )
        UpdateCrc( byte );
    Commit( I3cBT::BtData, ( U64( mDataIndex ) << 8 ) | byte, I3cBT::cTextBTData );
    ++mDataReceived;
    ++mDataIndex;
    --mDataToCome;
    if( mDataToCome > 0 )
        return;
    if( mLast )
    {
        ResetCrcBlock();
        mState = BtCrcBlock;
    }
    else
        mState = BtTransition;
    ResetDataBlock();
}

// Bytes 0 and 5 are unswizzled like transition bytes, and the rest are taken as they come. The
// sixth byte completes the block. The received CRC is little-endian in bytes 1 and 2, plus 3 and 4
// when the block says CRC32, and the computed CRC is cut to 16 bits for CRC16. A width that
// disagrees with the header is flagged too. The verify flag marks a target answer that contradicts
// the comparison, such as a NACK on a matching CRC.
void I3cBTStateMachine::OnCrcByte()
{
    const U8 n = mCrcCount;
    const U8 byte = ( n == 0 || n == 5 ) ? UnswizzleTransition( EventByte() ) : EventByte();
    mCrcBlock[ n ] = byte;
    ++mCrcCount;
    if( n < cCrcBlockLength - 1 )
    {
        Commit( I3cBT::BtCrc, ( U64( n ) << 8 ) | byte, I3cBT::cTextBTCRC );
        return;
    }

    const U8 control = mCrcBlock[ 0 ];
    const bool blockSaysCrc32 = control & 0x20;
    U8 flags = 0;
    if( !CheckCRCControlParity( control ) || mCrc32 != blockSaysCrc32 )
        flags |= I3cBT::FlagCrc;
    U32 received = U32( mCrcBlock[ 1 ] ) | ( U32( mCrcBlock[ 2 ] ) << 8 );
    if( blockSaysCrc32 )
        received |= ( U32( mCrcBlock[ 3 ] ) << 16 ) | ( U32( mCrcBlock[ 4 ] ) << 24 );
    const U32 computed = mCrc32 ? mCrc : ( mCrc & 0xFFFF );
    const bool mismatch = received != computed;
    if( mismatch )
        flags |= I3cBT::FlagCrc;
    const bool targetSaysNack = byte & 0x02;
    if( mismatch != targetSaysNack )
        flags |= I3cBT::FlagVerify;
    Commit( I3cBT::BtCrc, ( U64( n ) << 8 ) | byte, I3cBT::cTextBTCRC, flags );
    ResetCrcBlock();
    mState = BtAfterCrc;
}

// Address 0x7E, or a missing configuration, keeps one lane. Otherwise the target's own coding, or
// the default coding, gives 2 lanes for dual, 4 for quad and 1 for any other coding.
U8 I3cBTStateMachine::ResolveLaneCountFromHeader() const
{
    const U8 address = mHeader[ 0 ] >> 1;
    if( address == 0x7E || mMlConfig == nullptr )
        return 1;
    auto entry = mMlConfig->targetCoding.find( address );
    const I3C::MlCoding coding = entry != mMlConfig->targetCoding.end() ? entry->second : mMlConfig->defaultCoding;
    if( coding == I3C::DualLaneCompatible )
        return 2;
    if( coding == I3C::QuadLaneCompatible )
        return 4;
    return 1;
}

void I3cBTStateMachine::ApplyLanePhaseForCurrentState()
{
    // The header always travels on SDA alone; the rest of a message on its lanes.
    const bool onLanes = mState == BtTransition || mState == BtDataBlock || mState == BtCrcBlock;
    // Dropping to 1 outside those states forgets the header's lane count once a message ends, so
    // the next header is read on SDA alone.
    if( !onLanes )
        mResolvedLaneCount = 1;
    mLowLevel.SetLaneCount( mResolvedLaneCount );
    mLowLevel.SetLanePhase( mResolvedLaneCount > 1 ? I3cBTLowLevelStateMachine::MultiPhase
                                                   : I3cBTLowLevelStateMachine::SinglePhase );
}

void I3cBTStateMachine::ResetHeader()
{
    mHeader.fill( 0 );
    mHeaderCount = 0;
    mRead = false;
    mCrc32 = false;
}

void I3cBTStateMachine::ResetDataBlock()
{
    mTransition = 0;
    mLast = mTerm = mDelay = false;
    mTransitionFlags = 0;
    mValidLength = 0;
    mDataToCome = 0;
    mDataReceived = 0;
    mDataIndex = 0;
}

void I3cBTStateMachine::ResetCrcBlock()
{
    mCrcBlock.fill( 0 );
    mCrcCount = 0;
}

// The CRC starts as all ones of the width chosen by the header.
void I3cBTStateMachine::ResetCrc()
{
    mCrc = mCrc32 ? 0xFFFFFFFF : 0xFFFF;
}

// The copy keeps the event's samples but replaces its value with the packed index and byte. Only
// the list's address is stored, so the list must outlive the committed frame, as the
// namespace-level constants do.
void I3cBTStateMachine::Commit( I3cBT::BTFrameType type, U64 value, const I3C::TemplateList& list, U8 flags )
{
    Event event = mEvent;
    event.mValue = value;
    mFrame.SetupFrame( type, event, reinterpret_cast<U64>( &list ) );
    mFrame.SetFlag( flags );
    CommitFrame();
}

void I3cBTStateMachine::CommitFrame()
{
    mFrame.AddFramesAndCommit( mResults );
}
