#pragma once
#include "AnalyzerTypes.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One decoded frame in the classic form.
struct Frame
{
    Frame();
    S64 mStartingSampleInclusive;
    S64 mEndingSampleInclusive;
    U64 mData1;
    U64 mData2;
    U8 mType;
    U8 mFlags;
};

class AnalyzerChannelData;
namespace standin
{
class ItemStore;
}

// One decoded frame in the keyed form; keys keep the order in which they were added. The
// plug-in fills one per frame, so its fields are kept encoded in an inline buffer rather than
// as a string per field; only an unusually large frame spills to the heap.
class FrameV2
{
  public:
    struct Field
    {
        enum Kind { String, Byte, Integer, Boolean, Double } kind;
        std::string key;
        std::string text;
        S64 integer = 0;
        double real = 0.0;
    };

    FrameV2() = default;
    FrameV2( const FrameV2& other );
    FrameV2& operator=( const FrameV2& other );

    void AddString( const char* key, const char* value );
    void AddByte( const char* key, U8 value );
    void AddInteger( const char* key, S64 value );
    void AddBoolean( const char* key, bool value );
    void AddDouble( const char* key, double value );

    // The fields in the order added, built on each call.
    std::vector<Field> Fields() const;
    size_t FieldCount() const { return mCount; }

  private:
    friend class standin::ItemStore; // reads the encoded fields
    friend class AnalyzerResults;    // rebuilds stored records
    void Append( Field::Kind kind, std::string_view key, std::string_view text, S64 integer, double real );
    const char* Bytes() const { return mSpill.empty() ? mInline : mSpill.data(); }
    size_t ByteCount() const { return mSize; }
    // Where the caller's key (2 i) and text (2 i + 1) of field i were, 0 past the first
    // cSourcedFields: the store looks names up by these addresses first. Never read through.
    std::uintptr_t SourceOf( size_t i ) const { return i < 2 * cSourcedFields ? mSources[ i ] : 0; }
    char* Spill( size_t most );

    static constexpr size_t cInlineBytes = 192;
    static constexpr size_t cSourcedFields = 8;
    size_t mSize = 0;  // bytes of encoded fields
    size_t mCount = 0; // fields
    char mInline[ cInlineBytes ];
    std::uintptr_t mSources[ 2 * cSourcedFields ];
    std::vector<char> mSpill; // all the fields once they outgrow mInline
};

namespace standin
{
class ResultStore;
struct StoredMarker
{
    U64 sample;
    int kind;
    Channel channel;
    bool operator==( const StoredMarker& other ) const
    {
        return sample == other.sample && kind == other.kind && channel == other.channel;
    }
};
struct StoredFrameV2
{
    std::string type;
    U64 start;
    U64 end;
    FrameV2 frame;
};

// A FrameV2 field as the store holds it; the texts point into the store.
struct FieldView
{
    FrameV2::Field::Kind kind;
    std::string_view key;
    std::string_view text; // String only
    S64 integer;           // Byte, Integer, Boolean (0 or 1)
    double real;           // Double
};

// A committed FrameV2 record, valid only during the visit that hands it out.
struct FrameV2View
{
    std::string_view type;
    U64 start;
    U64 end;
    size_t FieldCount() const { return fieldCount; }
    const FieldView& FieldAt( size_t i ) const { return fields[ i ]; }

    const FieldView* fields;
    size_t fieldCount;
};

// FrameV2 records a host counts: those with a field of any of `keys`, up to `most` of them (1:
// whether there is one; 0: none counted, the keys only looked for, for another count's `after`).
// With `fromWatchCall`, only once the marker watch was first called: for records that the
// plug-in adds only after a marker it watches, so that before, no record costs a look. With
// `after` (another count's place in the list), only records right after one with a field of
// that count's keys.
struct RecordCount
{
    std::vector<std::string> keys;
    U64 most = ~U64( 0 );
    bool fromWatchCall = false;
    int after = -1;
};

// The latest marker of a watch's noted kind: its sample, and the probe channel's level there.
struct NotedMarker
{
    U64 sample = 0;
    BitState level = BIT_HIGH;
    bool any = false; // none yet
};

// A host's watch of the markers the plug-in adds on one channel, kept or not, run on the
// worker. A marker of the noted kind is only noted, cheaply, as the plug-in may add one per
// bit; one of `kinds` calls `seen` with the latest noted marker before it, and so does a noted
// marker on the sample the latest call answered (cNoSample: none).
struct MarkerWatch
{
    static constexpr U64 cNoSample = ~U64( 0 );
    Channel channel;
    U32 kinds = 0;  // bit 1 << kind
    int noted = -1; // a kind not among `kinds`, or -1
    Channel probe;
    std::function<U64( U64 sample, int kind, const NotedMarker& latest )> seen;
};

// The name of an AnalyzerResults::MarkerType as spelled in the enumeration, "Unknown" for
// any other number.
const char* MarkerTypeName( int kind );
}

class AnalyzerResults
{
  public:
    enum MarkerType
    {
        Dot = 0,
        ErrorDot = 1,
        Square = 2,
        ErrorSquare = 3,
        UpArrow = 4,
        DownArrow = 5,
        X = 6,
        ErrorX = 7,
        Start = 8,
        Stop = 9,
        One = 10,
        Zero = 11
    };

    AnalyzerResults();
    virtual ~AnalyzerResults();
    AnalyzerResults( const AnalyzerResults& ) = delete;
    AnalyzerResults& operator=( const AnalyzerResults& ) = delete;

    virtual void GenerateBubbleText( U64 frame_index, Channel& channel, DisplayBase display_base ) = 0;
    virtual void GenerateExportFile( const char* file, DisplayBase display_base, U32 export_type_user_id ) = 0;
    virtual void GenerateFrameTabularText( U64 frame_index, DisplayBase display_base ) = 0;
    virtual void GeneratePacketTabularText( U64 packet_id, DisplayBase display_base ) = 0;
    virtual void GenerateTransactionTabularText( U64 transaction_id, DisplayBase display_base ) = 0;

    // Worker side: added items become visible at the next commit.
    void AddMarker( U64 sample_number, MarkerType marker_type, const Channel& channel );
    U64 AddFrame( const Frame& frame );
    void AddFrameV2( const FrameV2& frame, const char* type, U64 starting_sample, U64 ending_sample );
    void CommitResults();

    // Any thread: the committed frames.
    U64 GetNumFrames();
    Frame GetFrame( U64 frame_index );

    // Result strings of the latest text request on the calling thread.
    void ClearResultStrings();
    void AddResultString( const char* str1, const char* str2 = nullptr, const char* str3 = nullptr,
                          const char* str4 = nullptr, const char* str5 = nullptr, const char* str6 = nullptr );

    // True when the export is to stop.
    bool UpdateExportProgressAndCheckForCancel( U64 completed_frames, U64 total_frames );

    void AddChannelBubblesWillAppearOn( const Channel& channel );

    // ---- Host side of the stand-in ----
    // Committed items, visited in order for indexes in [first, last) without copying them out
    // of the store. Any thread, also while the worker commits; the visitor must not call back
    // into these results.
    U64 HostFrameV2Count();
    U64 HostMarkerCount();
    void HostVisitFramesV2( U64 first, U64 last, const std::function<void( const standin::FrameV2View& )>& visit );
    void HostVisitMarkers( U64 first, U64 last, const std::function<void( const standin::StoredMarker& )>& visit );
    // The result strings of the latest text request on the calling thread, in order, without
    // copying them; the visitor must not call back into these results.
    void HostVisitResultStrings( const std::function<void( std::string_view )>& visit );
    // Copies of the above.
    std::vector<standin::StoredMarker> HostMarkers();
    std::vector<standin::StoredFrameV2> HostFramesV2();
    std::vector<std::string> HostResultStrings();
    std::vector<Channel> HostBubbleChannels();
    // Whether FrameV2 records and markers are kept (both unless set: the host application
    // shows them); a host that reads neither drops them as they are added. Before the worker
    // starts.
    void HostKeep( bool frames_v2, bool markers );
    // Counts FrameV2 records added, kept or not, by their keys (at most 8 counts of 8 keys in
    // all). Before the worker starts.
    void HostCountRecords( const std::vector<standin::RecordCount>& counts );
    // Watches the markers on a channel (see MarkerWatch); `probe` is the cursor of its probe
    // channel (null: read as high). Before the worker starts.
    void HostWatchMarkers( const standin::MarkerWatch& watch, AnalyzerChannelData* probe );
    // The committed records of the count at this place in the list.
    U64 HostCountedRecords( size_t count );
    // The export asks to stop once this many progress calls were made (0: never).
    void HostCancelExportAfter( U64 progress_calls );
    // The export's progress calls, the first 4096 of them.
    std::vector<std::pair<U64, U64>> HostExportProgress();
    // The frames the running (or last) export reported done in its latest progress call.
    U64 HostExportCompleted();

  private:
    std::unique_ptr<standin::ResultStore> mStore;
};
