/*
 * Declares the setting controls a plug-in shows the host: a base holding a kind tag, title and
 * tooltip, and two derived controls, one choosing a channel and one choosing from a list of
 * numbered entries. The host reads the kind to know which derived control it holds. The number
 * list keeps its entries in the order added and tracks the selection apart from the selected
 * value.
 */
#pragma once
#include "AnalyzerTypes.h"
#include <string>
#include <vector>

class AnalyzerSettingInterface
{
  public:
    enum Kind { ChannelKind, NumberListKind };
    explicit AnalyzerSettingInterface( Kind kind );
    virtual ~AnalyzerSettingInterface();

    void SetTitleAndTooltip( const char* title, const char* tooltip );
    const std::string& GetTitle() const { return mTitle; }
    const std::string& GetTooltip() const { return mTooltip; }
    Kind GetKind() const { return mKind; }

  private:
    Kind mKind;
    std::string mTitle;
    std::string mTooltip;
};

class AnalyzerSettingInterfaceChannel : public AnalyzerSettingInterface
{
  public:
    AnalyzerSettingInterfaceChannel();
    void SetChannel( const Channel& channel );
    Channel GetChannel() const { return mChannel; }
    void SetSelectionOfNoneIsAllowed( bool is_allowed );
    bool GetSelectionOfNoneIsAllowed() const { return mNoneAllowed; }

  private:
    Channel mChannel;
    // Whether the host may leave the channel unassigned; false unless set.
    bool mNoneAllowed = false;
};

class AnalyzerSettingInterfaceNumberList : public AnalyzerSettingInterface
{
  public:
    struct Entry
    {
        double value;
        std::string text;
        std::string tooltip;
    };

    AnalyzerSettingInterfaceNumberList();
    void AddNumber( double number, const char* str, const char* tooltip );
    void ClearNumbers();
    // Selects a value; the host shows the entry of that value.
    void SetNumber( double number );
    // The selected value; with nothing selected, the first entry's (the host's default).
    double GetNumber() const;
    bool HasSelection() const { return mHasSelection; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

  private:
    // In the order added, which is the order GetEntries hands back.
    std::vector<Entry> mEntries;
    double mSelected = 0.0;
    // Kept apart from mSelected so that a selected 0.0 is told apart from no selection, where
    // GetNumber falls back to the first entry.
    bool mHasSelection = false;
};
