/*
 * Base of a plug-in's settings: the derived class converts between its interfaces, its saved
 * string and its own fields, and uses the protected calls to register interfaces, export options
 * and channels that the host reads back through the getters. Interfaces are only borrowed, so
 * whatever owns them must keep them alive as long as these settings. Copying is deleted.
 */
#pragma once
#include "AnalyzerSettingInterface.h"
#include "AnalyzerTypes.h"
#include <string>
#include <vector>

class AnalyzerSettings
{
  public:
    struct ChannelUse
    {
        Channel channel;
        std::string label;
        // Whether the channel is used by the current settings; unused ones are still listed.
        bool used;
    };
    struct ExportOption
    {
        // The id the host hands back to GenerateExportFile as export_type_user_id.
        U32 user_id;
        std::string text;
        std::vector<std::pair<std::string, std::string>> extensions; // description, extension
    };

    AnalyzerSettings();
    virtual ~AnalyzerSettings();
    AnalyzerSettings( const AnalyzerSettings& ) = delete;
    AnalyzerSettings& operator=( const AnalyzerSettings& ) = delete;

    virtual bool SetSettingsFromInterfaces() = 0;
    virtual void LoadSettings( const char* settings ) = 0;
    virtual const char* SaveSettings() = 0;

    // Host side of the stand-in.
    const std::vector<AnalyzerSettingInterface*>& GetInterfaces() const { return mInterfaces; }
    const std::vector<ChannelUse>& GetChannels() const { return mChannels; }
    const std::vector<ExportOption>& GetExportOptions() const { return mExportOptions; }
    const std::string& GetErrorText() const { return mErrorText; }

  protected:
    // Only the pointer is stored; this object never deletes it.
    void AddInterface( AnalyzerSettingInterface* analyzer_setting_interface );
    void AddExportOption( U32 user_id, const char* menu_text );
    void AddExportExtension( U32 user_id, const char* extension_description, const char* extension );
    void ClearChannels();
    void AddChannel( const Channel& channel, const char* channel_label, bool is_used );
    void SetErrorText( const char* error_text );
    // Keeps a copy of the text and answers it.
    const char* SetReturnString( const char* str );

  private:
    std::vector<AnalyzerSettingInterface*> mInterfaces; // borrowed
    std::vector<ChannelUse> mChannels;
    std::vector<ExportOption> mExportOptions;
    std::string mErrorText;
    // Backs the pointer SetReturnString answers, so that text stays valid until the next
    // SetReturnString call.
    std::string mReturnString;
};
