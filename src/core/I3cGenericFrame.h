#pragma once
// Common base of the SDR, HDR-DDR and HDR-BT frames: one host Frame record whose second data
// word holds the address of the frame's template list.
#include "I3cDefinitions.h"
#include <AnalyzerResults.h>
#include <string>

class I3cAnalyzerResults;

class I3cGenericFrame
{
  public:
    I3cGenericFrame() = default;
    explicit I3cGenericFrame( const Frame& frame ) : mFrame( frame ) {}

    virtual U8 GetType() = 0;
    virtual std::string ReplaceValueInBubbleString( U8 templateIndex ) = 0;
    virtual void AddFramesAndCommit( I3cAnalyzerResults* results ) = 0;
    virtual bool CheckIfFrameIsNeeded( U8 type ) = 0;
    virtual std::string GetLineForCSV( U32 frameIndex, U64 triggerSample, U32 sampleRate ) = 0;

    void SetData1( U64 data ) { mFrame.mData1 = data; }
    U64 GetData1() const { return mFrame.mData1; }
    void SetData2( U64 data ) { mFrame.mData2 = data; }
    U64 GetData2() const { return mFrame.mData2; }
    void SetTemplates( const I3C::TemplateList* list ) { mFrame.mData2 = reinterpret_cast<U64>( list ); }
    // The frame's template list, or null when it carries none.
    const I3C::TemplateList* GetTemplates() const { return reinterpret_cast<const I3C::TemplateList*>( mFrame.mData2 ); }
    // Number of templates; 0 for a frame without a list.
    unsigned GetData2Length() const;
    // Template n, or an empty text when there is no such template.
    const std::string& GetTemplate( unsigned n ) const;
    void SetType( U8 type ) { mFrame.mType = type; }

    const Frame& GetFrame() const { return mFrame; }

  protected:
    ~I3cGenericFrame() = default; // destroyed as its own kind only

    // The texts of a kind that appends them to a text of the caller's (the export reuses one).
    template <class Kind>
    static std::string BubbleOf( Kind& kind, U8 templateIndex )
    {
        std::string text;
        kind.AppendBubbleText( text, templateIndex );
        return text;
    }
    template <class Kind>
    static std::string LineOf( Kind& kind, U32 frameIndex, U64 triggerSample, U32 sampleRate )
    {
        std::string line;
        kind.AppendLineForCSV( line, frameIndex, triggerSample, sampleRate );
        return line;
    }

    Frame mFrame;
};
