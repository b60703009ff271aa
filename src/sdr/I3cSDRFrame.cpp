/*
 * Sets up SDR frames from low-level events and packs the ninth-bit role, T-bit, read,
 * address-format and undersampling bits into the host frame's flag byte. A set-up with a template
 * list first sorts the type: address kinds also take the R/W flag from bit 0 of the byte, other
 * listed kinds do not, and the rest are refused and mark the frame invalid so that it commits
 * nothing. The getters decode the flags again; reading the undersampling bit clears it.
 */
#include "I3cSDRFrame.h"
#include "../core/I3cDebugLogger.h"

namespace
{
// Role codes as the flags store them; `UnknownRole` has none.
constexpr U8 cRoleCodeNone = 0;
// Codes 0 to 3 fit in cFlagRoleMask, and GetTBitRole's table is indexed by them, so the two orders
// must match.
constexpr U8 cRoleCodeAckNack = 1;
constexpr U8 cRoleCodeEndOfData = 2;
constexpr U8 cRoleCodeParity = 3;

enum class SetupKind
{
    Refused,
    Address, // also takes the R/W flag from the byte
    Other
};

SetupKind KindOf( I3cSDR::FrameType type )
{
    switch( type )
    {
    case I3cSDR::Address:
    case I3cSDR::HotJoin:
    case I3cSDR::BroadcastAddress:
    case I3cSDR::IbiAddress:
        return SetupKind::Address;
    case I3cSDR::Data:
    case I3cSDR::CccCommand:
    case I3cSDR::IbiMandatoryByte:
    case I3cSDR::IbiData:
    case I3cSDR::HdrExit:
    case I3cSDR::HdrRestart:
    case I3cSDR::TargetReset:
        return SetupKind::Other;
    default:
        // Types 0, 1, 2, 6, 7, 13 and anything above 16 end up here.
        return SetupKind::Refused;
    }
}
}

void I3cSDRFrame::SetupFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event )
{
    SetType( static_cast<U8>( type ) );
    SetEventData( event );
    SetUndersamplingFlag( event.mUndersampled );
    // The short set-up marks the frame valid for any type.
    mSetUpValid = true;
}

void I3cSDRFrame::SetupFrame( I3cSDR::FrameType type, const LowLevelCommunicationEvent& event, U64 templateList,
                              I3cSDR::TBitRole role )
{
    const SetupKind kind = KindOf( type );
    if( kind == SetupKind::Refused )
    {
        DebugLogger::GetInstance()->PrintLog( "[%s] Non valid frame type for this handler, asserting", "SetupFrame" );
        mSetUpValid = false;
        return;
    }
    // A non-address frame keeps whatever read flag an earlier set-up left, because only address
    // kinds rewrite it.
    SetupFrame( type, event );
    SetTBitRole( role );
    SetData2( templateList );
    SetFrequency( event.mFrequency );
    if( kind == SetupKind::Address )
        SetReadFlag( ( event.mData & 1 ) != 0 );
}

void I3cSDRFrame::SetEventData( const LowLevelCommunicationEvent& event )
{
    SetData1( event.mData );
    mFrame.mStartingSampleInclusive = static_cast<S64>( event.mStartSample );
    mFrame.mEndingSampleInclusive = static_cast<S64>( event.mEndSample );
    SetTBitValue( event.mExtraBit );
}

void I3cSDRFrame::SetTBitRole( I3cSDR::TBitRole role )
{
    U8 code = cRoleCodeNone;
    switch( role )
    {
    case I3cSDR::NoExtraBit:
        break;
    case I3cSDR::AckNack:
        code = cRoleCodeAckNack;
        break;
    case I3cSDR::EndOfData:
        code = cRoleCodeEndOfData;
        break;
    case I3cSDR::Parity:
        code = cRoleCodeParity;
        break;
    // UnknownRole lands here: the code stays 0, so the role later reads back as NoExtraBit.
    default:
        DebugLogger::GetInstance()->PrintLog( "[%s] Unknowable role for extra bit", "SetTBitRole" );
        break;
    }
    // Clearing the mask first replaces the old role and leaves the other flag bits as they were.
    mFrame.mFlags = static_cast<U8>( ( mFrame.mFlags & ~cFlagRoleMask ) | code );
}

I3cSDR::TBitRole I3cSDRFrame::GetTBitRole() const
{
    static const I3cSDR::TBitRole cRoles[] = { I3cSDR::NoExtraBit, I3cSDR::AckNack, I3cSDR::EndOfData,
                                               I3cSDR::Parity };
    // The mask limits the index to 0 to 3, so the lookup stays inside the table.
    return cRoles[ mFrame.mFlags & cFlagRoleMask ];
}

U8 I3cSDRFrame::GetAddress() const
{
    // For example, byte 0xFC shows as 0x7E with 7-bit display and as 0xFC with 8-bit display.
    return Is8bitAddress() ? GetByte() : static_cast<U8>( GetByte() >> 1 );
}

bool I3cSDRFrame::GetUndersamplingFlag()
{
    const bool undersampled = ( mFrame.mFlags & cFlagUndersampled ) != 0;
    SetUndersamplingFlag( false );
    return undersampled;
}

bool I3cSDRFrame::CalculateParity( U8 mask ) const
{
    U8 bits = GetByte() & mask;
    bits ^= bits >> 4;
    bits ^= bits >> 2;
    bits ^= bits >> 1;
    // Folding XORs all masked bits into bit 0. For example, byte 0xFD with mask 0xFE leaves 0xFC,
    // which has six ones, so the fold gives 0 and the result is true.
    return ( bits & 1 ) == 0;
}

bool I3cSDRFrame::CheckIfFrameIsNeeded( U8 type )
{
    // START, R-START, STOP and ABORT carry no text; nor does a type without a name.
    return type > I3cSDR::Stop && type != I3cSDR::Abort && type <= I3cSDR::cLastFrameType;
}
