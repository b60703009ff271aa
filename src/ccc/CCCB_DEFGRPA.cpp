/*
 * Decodes a broadcast DEFGRPA one SDR event per CheckEvent call. Each call checks the byte against
 * the table entry for the field expected next and commits a frame for it. It then moves mState
 * through group address, descriptor and count, and stays on dynamic address until that many
 * targets are taken. The state is static, so InitializeAnalyzer must run before a command's first
 * event. It resets the field and the target tally; mCount is written at the count step before it
 * is read.
 */
#include "CCCB_DEFGRPA.h"
#include "CCCFieldSequences.h"

const std::map<CCCB_DEFGRPA::FrameType, I3C::TemplateList> CCCB_DEFGRPA::cTextFrame{
    { GroupAddress, { "$addr", "[$addr]", "GR ADDR[$addr]", "Group Address [$addr]" } },
    { GroupDescriptor, { "$val", "[$val]", "GR DESC[$val]", "Group Descriptor [$val]" } },
    { Count, { "$val", "[$val]", "COUNT [$val]", "Count: number of targets [$val]" } },
    { DynamicAddress, { "$addr", "[$addr]", "TA ADDR[$addr]", "Target Dynamic Address [$addr]" } },
};
S32 CCCB_DEFGRPA::mState = CCCB_DEFGRPA::GroupAddress;
U8 CCCB_DEFGRPA::mCount = 0;
U8 CCCB_DEFGRPA::mCountCurrent = 0;

namespace
{
// Every field is written by the controller. The count has no broadcast-address test. The
// fields before the target addresses always show a write, whatever bit 0 of their byte is.
struct Field
{
    // The field's frame type, templates and role, its log lines and whether a 0x7E byte is
    // refused.
    CCCFieldSequences::Step step;
    // When true, the frame's read flag is cleared after setup.
    bool showsWrite;
};
// Indexed by mState, so the entries must follow the FrameType order.
const Field cFields[] = {
    { { { I3cSDR::Address, &CCCB_DEFGRPA::cTextFrame.at( CCCB_DEFGRPA::GroupAddress ), I3cSDR::Parity },
        { "[%s] B DEFGRPA - GroupAddress - Error",
          "[%s] B DEFGRPA - GroupAddress - Error. Group address expected but received 0x7E.",
          "[%s] B DEFGRPA - GroupAddress - Received FullByte" },
        true },
      true },
    { { { I3cSDR::Data, &CCCB_DEFGRPA::cTextFrame.at( CCCB_DEFGRPA::GroupDescriptor ), I3cSDR::Parity },
        { "[%s] B DEFGRPA - GroupDescriptor - Error",
          "[%s] B DEFGRPA - GroupDescriptor - Error. Group descriptor expected but received 0x7E.",
          "[%s] B DEFGRPA - GroupDescriptor - Received FullByte" },
        true },
      true },
    { { { I3cSDR::Data, &CCCB_DEFGRPA::cTextFrame.at( CCCB_DEFGRPA::Count ), I3cSDR::Parity },
        { "[%s] B DEFGRPA - Count - Error", nullptr, "[%s] B DEFGRPA - Count - Received FullByte" },
        false },
      true },
    { { { I3cSDR::Address, &CCCB_DEFGRPA::cTextFrame.at( CCCB_DEFGRPA::DynamicAddress ), I3cSDR::Parity },
        { "[%s] B DEFGRPA - DynamicAddress - Error",
          "[%s] B DEFGRPA - DynamicAddress - Error. Target address expected but received 0x7E.",
          "[%s] B DEFGRPA - DynamicAddress - Received FullByte" },
        true },
      false },
};

void Commit( const Field& field, const I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent& event,
             I3cAnalyzerResults* results )
{
    const CCCSteps::Field& shown = field.step.field;
    // The template list's address travels as a U64 through SetupFrame.
    CCCAnalyzer::mFrame->SetupFrame( shown.type, event, reinterpret_cast<U64>( shown.templates ), shown.role );
    if( field.showsWrite )
        CCCAnalyzer::mFrame->SetReadFlag( false );
    CCCAnalyzer::mFrame->AddFramesAndCommit( results );
}
}

void CCCB_DEFGRPA::InitializeAnalyzer( I3cSDRLowLevelStateMachine* lowLevel, I3cSDRFrame* frame,
                                       I3cAnalyzerSettings::I3cVersion )
{
    CCCFamilies::Initialize( lowLevel, frame, "[%s] B DEFGRPA - Resetting Broadcast DEFGRPA state." );
    mState = GroupAddress;
    mCountCurrent = 0;
}

S32 CCCB_DEFGRPA::CheckEvent( I3cSDRLowLevelStateMachine::LowLevelCommunicationEvent event, I3cAnalyzerResults* results,
                              I3cAnalyzerSettings* )
{
    // Keeps the index into the four-entry cFields in range.
    if( mState < GroupAddress || mState > DynamicAddress )
        return I3cCCCHandler::ProtocolError;
    const Field& field = cFields[ mState ];
    // Checks the event against this field's rules and logs with its lines.
    if( !CCCSteps::AcceptField( event, field.step.lines, field.step.refuseBroadcast ) )
        return I3cCCCHandler::ProtocolError;
    Commit( field, event, results );

    // The count byte's value sets how many dynamic addresses follow.
    if( mState == Count )
        mCount = event.mData;
    if( mState == DynamicAddress )
    {
        // Counted after the address is taken: a count of 0 still takes one address.
        ++mCountCurrent;
        // With a count of 2, the first address makes the tally 1 and asks for more; the second
        // makes it 2 and completes.
        if( mCountCurrent >= mCount )
            return I3cCCCHandler::Complete;
    }
    else
        ++mState;
    // Reached only while more fields follow; the Complete return skips it.
    CCCSteps::DecodeExtraBit( true );
    return I3cCCCHandler::MoreEvents;
}
