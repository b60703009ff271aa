/*
 * Setting controls for an analyzer: a base that keeps a kind, a title and a tooltip, a channel
 * picker that may allow choosing none, and a list of numbered choices with a selected value.
 */
#include "AnalyzerSettingInterface.h"
#include "Texts.h"

AnalyzerSettingInterface::AnalyzerSettingInterface( Kind kind ) : mKind( kind )
{
}

AnalyzerSettingInterface::~AnalyzerSettingInterface() = default;

void AnalyzerSettingInterface::SetTitleAndTooltip( const char* title, const char* tooltip )
{
    mTitle = standin::TextOf( title );
    mTooltip = standin::TextOf( tooltip );
}

AnalyzerSettingInterfaceChannel::AnalyzerSettingInterfaceChannel() : AnalyzerSettingInterface( ChannelKind )
{
}

void AnalyzerSettingInterfaceChannel::SetChannel( const Channel& channel )
{
    mChannel = channel;
}

void AnalyzerSettingInterfaceChannel::SetSelectionOfNoneIsAllowed( bool is_allowed )
{
    mNoneAllowed = is_allowed;
}

AnalyzerSettingInterfaceNumberList::AnalyzerSettingInterfaceNumberList() : AnalyzerSettingInterface( NumberListKind )
{
}

void AnalyzerSettingInterfaceNumberList::AddNumber( double number, const char* str, const char* tooltip )
{
    mEntries.push_back( Entry{ number, standin::TextOf( str ), standin::TextOf( tooltip ) } );
}

void AnalyzerSettingInterfaceNumberList::ClearNumbers()
{
    mEntries.clear();
    // The selection is dropped as well, so GetNumber falls back to the first entry added
    // afterwards.
    mHasSelection = false;
    mSelected = 0.0;
}

void AnalyzerSettingInterfaceNumberList::SetNumber( double number )
{
    mSelected = number;
    mHasSelection = true;
}

double AnalyzerSettingInterfaceNumberList::GetNumber() const
{
    // A value from SetNumber wins, even one not in the list. Without one, the result is the first
    // entry's value, or 0.0 when the list is empty.
    if( mHasSelection )
        return mSelected;
    return mEntries.empty() ? 0.0 : mEntries.front().value;
}
