/*
 * Collects what an analyzer's settings declare: setting interfaces, export options with their file
 * extensions, channels with labels and use flags, and error and return texts.
 */
#include "AnalyzerSettings.h"
#include "Texts.h"

AnalyzerSettings::AnalyzerSettings() = default;

AnalyzerSettings::~AnalyzerSettings() = default;

void AnalyzerSettings::AddInterface( AnalyzerSettingInterface* analyzer_setting_interface )
{
    // A null interface is skipped rather than stored.
    if( analyzer_setting_interface != nullptr )
        mInterfaces.push_back( analyzer_setting_interface );
}

void AnalyzerSettings::AddExportOption( U32 user_id, const char* menu_text )
{
    mExportOptions.push_back( ExportOption{ user_id, standin::TextOf( menu_text ), {} } );
}

void AnalyzerSettings::AddExportExtension( U32 user_id, const char* extension_description, const char* extension )
{
    // An extension goes under the first option with the same user id.
    for( ExportOption& option : mExportOptions )
        if( option.user_id == user_id )
        {
            option.extensions.emplace_back( standin::TextOf( extension_description ), standin::TextOf( extension ) );
            return;
        }
    // An extension announced before its option: keep it under an option without text.
    mExportOptions.push_back(
        ExportOption{ user_id, std::string(), { { standin::TextOf( extension_description ), standin::TextOf( extension ) } } } );
}

void AnalyzerSettings::ClearChannels()
{
    mChannels.clear();
}

void AnalyzerSettings::AddChannel( const Channel& channel, const char* channel_label, bool is_used )
{
    mChannels.push_back( ChannelUse{ channel, standin::TextOf( channel_label ), is_used } );
}

void AnalyzerSettings::SetErrorText( const char* error_text )
{
    mErrorText = standin::TextOf( error_text );
}

const char* AnalyzerSettings::SetReturnString( const char* str )
{
    // The returned pointer points into the stored copy, so the next call replaces the text it
    // points to.
    mReturnString = standin::TextOf( str );
    return mReturnString.c_str();
}
