#pragma once
// The names of the CCC codes per I3C version, and the table merged for the version in use.
#include "../core/I3cAnalyzerSettings.h"
#include "../core/I3cDefinitions.h"
#include <AnalyzerTypes.h>
#include <map>
#include <vector>

class I3cCCCTexts
{
  public:
    // Code -> its four templates {"$val", name, short, long}.
    typedef std::map<U8, I3C::TemplateList> TextTable;
    // Code -> the row of the newest table that names it. The rows themselves never change, so a
    // committed frame keeps the texts of the version it was decoded with.
    typedef std::map<U8, const I3C::TemplateList*> MergedTable;

    // Points mTextCCC at the rows of `version`, oldest table first. Rows are added or
    // repointed, never removed. A version outside 0..3 merges as 1.1.1.
    static void updateCCCTexts( I3cAnalyzerSettings::I3cVersion version );
    static void insertOrUpdateMapItems( MergedTable& destination, const TextTable& source );

    // The row of `code` in the merged table; before any merge, the 1.0 row. Never null.
    static const I3C::TemplateList* GetText( U8 code );

    static const TextTable mTextCCCV1_0;
    static const TextTable mTextCCCV1_1;
    static const TextTable mTextCCCV1_1_1;
    static const std::map<I3cAnalyzerSettings::I3cVersion, std::vector<const TextTable*>> mVersionsCCCTextMap;
    static MergedTable mTextCCC;
};
