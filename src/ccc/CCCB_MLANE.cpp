/*
 * Decodes broadcast MLANE in two states: first the defining byte, kept in mDefiningByte, then at
 * most one data byte, after which the command is Complete. When the HDR-BT defining byte comes
 * with a known coding, the data byte becomes the default coding of the shared multi-lane
 * configuration. Any non-byte event in either state is a ProtocolError.
 */
#include "CCCB_MLANE.h"
#include "CCCFamilies.h"

const std::map<CCCB_MLANE::FrameType, I3C::TemplateList> CCCB_MLANE::cTextFrameType{
    { DefiningByte, { "$val", "[$val]", "DEF BYT[$val]", "Defining Byte:[$val]" } },
    { DataByte, { "$val", "[$val]", "DATA[$val]", "Data:[$val]" } },
};
// Static, so InitializeAnalyzer must put it back. After a data byte the state stays
// DecOptionalData until then.
S32 CCCB_MLANE::mState = CCCB_MLANE::DecDefiningByte;
// It is written in DecDefiningByte before DecOptionalData reads it, so a value from an earlier
// command is never used.
U8 CCCB_MLANE::mDefiningByte = 0;

namespace
{
const U8 cHdrBtDefiningByte = 0x23;

const CCCSteps::Field cDefiningByte{ I3cSDR::Data, &CCCB_MLANE::cTextFrameType.at( CCCB_MLANE::DefiningByte ),
                                     I3cSDR::Parity };
const CCCSteps::Field cDataByte{ I3cSDR::Data, &CCCB_MLANE::cTextFrameType.at( CCCB_MLANE::DataByte ),
                                 I3cSDR::Parity };
}

I3C::MultiLaneConfig* CCCB_MLANE::CodingTarget( U8 definingByte, U8 coding )
{
    // Example: definingByte 0x23 with coding I3C::DualLaneCompatible returns mMlConfig. The same
    // coding under another defining byte, or any other coding, returns nullptr.
    const bool known = coding == I3C::SingleLane || coding == I3C::DualLaneCompatible ||
                       coding == I3C::QuadLaneCompatible;
    return definingByte == cHdrBtDefiningByte && known ? CCCAnalyzer::mMlConfig : nullptr;
}

void CCCB_MLANE::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                     I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] B MLANE - Resetting Broadcast MLANE state." );
    mState = DecDefiningByte;
}

S32 CCCB_MLANE::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event,
                            I3cAnalyzerResults* results, I3cAnalyzerSettings* )
{
    if( !CCCSteps::IsByte( event ) )
        return I3cCCCHandler::ProtocolError;

    if( mState == DecDefiningByte )
    {
        CCCSteps::Log( "[%s] B MLANE - DecDefiningByte." );
        mDefiningByte = event.mData;
        CCCSteps::CommitField( cDefiningByte, event, results );
        if( !CCCSteps::IsByte( CCCSteps::PeekEvent() ) )
        {
            CCCSteps::Log( "[%s] B MLANE - DecDefiningByte - Next event is a STOP or START condition." );
            return I3cCCCHandler::Complete; // a command without data
        }
        CCCSteps::Log( "[%s] B MLANE - DecDefiningByte - Next event is a Full Byte." );
        // This is set only once a data byte is known to follow, so a command without data leaves
        // it untouched.
        CCCSteps::DecodeExtraBit( true );
        mState = DecOptionalData;
        return I3cCCCHandler::MoreEvents;
    }

    CCCSteps::Log( "[%s] B MLANE - DecOptionalData." );
    CCCSteps::CommitField( cDataByte, event, results );
    if( I3C::MultiLaneConfig* config = CodingTarget( mDefiningByte, event.mData ) )
    {
        // Every target follows the new default.
        config->defaultCoding = static_cast<I3C::MlCoding>( event.mData );
        config->targetCoding.clear();
        CCCSteps::Log( "[%s] B MLANE - HDR-BT broadcast coding set to %d.", S32( event.mData ) );
    }
    // Complete after one data byte, whether or not the coding was written. A second byte is not
    // read here.
    return I3cCCCHandler::Complete;
}
