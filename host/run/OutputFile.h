#pragma once
// A file the program writes its results to. A regular file is written to a temporary beside
// it (unnamed where the file system allows it, so that a killed run leaves nothing) and put in
// place only by Commit or CommitAll, when the whole run has succeeded: a run that fails leaves
// every existing file as it was. A file that is a mount point is written into in place then. A stream (standard output, a descriptor named by path, a device or
// FIFO) is written into straight. Every write is checked: a full disk or a path that cannot
// be written is a HostError naming the file and the system's reason, never a short file.
#include "OutputTarget.h"
#include <AnalyzerTypes.h>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class OutputFile
{
  public:
    // Opens the temporary file or the stream now, so that an output that cannot be written
    // fails before any decoding. An empty path, or "-", means standard output.
    explicit OutputFile( const std::string& path );
    // A file of its own under $TMPDIR, never committed, for reading back (ReadBack).
    static std::unique_ptr<OutputFile> Scratch();
    // Removes the temporary file unless committed.
    ~OutputFile();
    OutputFile( const OutputFile& ) = delete;
    OutputFile& operator=( const OutputFile& ) = delete;

    // The name the user gave ("standard output" for it).
    const std::string& Name() const { return mTarget.name; }
    // Checked writes, straight to the temporary file or the stream.
    void Write( const char* data, size_t size );
    void Write( const std::string& text ) { Write( text.data(), text.size() ); }

    // For a writer that opens a file by name and reports no errors (the plug-in's export): the
    // path to give it, until EndWriter. `failed` is called at once if writing into a stream
    // fails (the writer is not told; what it writes then is passed over).
    std::string BeginWriter( std::function<void( std::exception_ptr )> failed = nullptr );
    // While the writer writes a file: counts the lines it has written so far and starts writing
    // them out, so that EndWriter has only the rest to do once it is done. Not for a stream.
    void FollowWriter();
    // Checks that the writer wrote `lines` whole lines; throws a HostError naming the file and,
    // where the system can tell it, why it is short.
    void EndWriter( U64 lines );
    // For a writer given up while it still runs: the copying into the stream stops now. The
    // writer's pipe is left open to it, so that a late write blocks rather than raises SIGPIPE.
    void LeaveWriter();
    // Lines the writer has written so far, where it can be seen (into a stream); else 0.
    U64 WriterLines() const { return mPumpLines.load( std::memory_order_relaxed ); }
    // Twice per copy of the writer's bytes into a stream: odd while the stream's reader keeps
    // it waiting, which is no fault of the writer's.
    U64 StreamWrites() const { return mPumpWrites.load( std::memory_order_relaxed ); }
    // The whole temporary file (Scratch and replaced files only).
    std::string ReadBack() const;

    // Starts writing out what is not yet on its way to the disk, so that the rename that puts
    // the file in place has nothing to wait for.
    void WriteOutRest();
    // Puts the temporary files in place of their destinations, all or none: if one cannot be
    // put in place, those already in place are put back as they were, and the HostError is
    // thrown (naming any hidden file the system would not let go). Each new file takes the
    // attributes of the one it replaces (CopyAttributes). Until EndCommit, each file replaced
    // stays under a hidden name beside it. A file that cannot be kept so (no hard links there)
    // is replaced later, for good. Signals are held back from the first rename to the last.
    // Files that are mount points are written into in place after the renames, their room
    // taken (or, where the file system takes none ahead, checked) before either; a signal ends
    // the run at once meanwhile. One that fails then puts the renamed files back, and its
    // message names the files already written in place and whether it is partly written.
    static void CommitAll( const std::vector<OutputFile*>& files );
    // Removes the replaced files' names, then frees them.
    static void EndCommit( const std::vector<OutputFile*>& files );
    // Both, for this file alone.
    void Commit();

    // Removes every named temporary file not yet committed (before an exit that skips destructors).
    static void RemoveTemporaries();

  private:
    OutputFile() = default;
    void OpenTemporary( const std::string& folder, const std::string& base, bool tryUnnamed );
    // The path, once opened for writing as the writer will open it; else a HostError.
    std::string Openable( const std::string& path ) const;
    void Pump( int from );
    void StopPump();
    // Counts the lines of the temporary from mFollowed to its end, which it moves there.
    void FollowTemporary();

    // Starts writing out what is written so far: a rename over an existing file would
    // otherwise do it, at the very end of the run.
    void WriteOut();
    // The steps of CommitAll. TakeAttributes gives the new file those of the file it replaces,
    // where the name still leads to the one there at the start, else those a new file gets there.
    // KeepOld links the file to be replaced to a hidden name; false if
    // there is one that cannot be kept. PutBack and DropHidden add to `left` what the system
    // would not let them remove or put back.
    void TakeAttributes();
    static void RenameAll( const std::vector<OutputFile*>& files );
    bool KeepOld();
    void PutInPlace();
    void PutBack( std::vector<std::string>& left );
    void DropHidden( std::vector<std::string>& left );
    // Puts back every file put in place, drops the hidden names, and throws `failure`, naming
    // any the system would not let go.
    [[noreturn]] static void Undo( const std::vector<OutputFile*>& files, std::exception_ptr failure );
    // A file written into in place: TakeRoom opens it and takes the room of its new content, or
    // checks it, adding to `checked` what the files checked on each file system need (in its
    // blocks); ReleaseRoom gives back what was taken beyond its end; WriteInPlace writes it.
    static void TakeRooms( const std::vector<OutputFile*>& inPlace );
    static void ReleaseRooms( const std::vector<OutputFile*>& inPlace );
    void TakeRoom( std::vector<std::pair<dev_t, U64>>& checked );
    void ReleaseRoom();
    static void WriteAllInPlace( const std::vector<OutputFile*>& files, const std::vector<OutputFile*>& inPlace );
    void WriteInPlace();
    void DropOld();
    void CloseOld();
    static constexpr U64 cWriteOutStep = U64( 32 ) << 20;
    // Old files this large are freed side by side.
    static constexpr U64 cFreedAside = U64( 4 ) << 20;

    OutputTarget mTarget;
    int mFd = -1;             // the temporary file or the stream
    U64 mWritten = 0;         // bytes written through Write, or by a writer as far as followed
    U64 mWrittenOut = 0;      // of which writing out has been started
    bool mUnnamed = false;    // the temporary has no name (linked into place at Commit)
    // What the writer has written of the temporary and been counted: its bytes and lines, and
    // its last byte.
    U64 mFollowed = 0;
    U64 mFollowedLines = 0;
    char mFollowedLast = '\0';
    std::vector<char> mFollowBuffer; // while a writer writes the temporary
    std::string mTemporary;   // the named temporary's path
    int mOriginal = -1;       // the file to be replaced, as found at the start (KeepFile)
    int mSlot = -1;           // its place in the list of temporaries to remove on a signal
    // While committed: the file replaced, under a hidden name (and held open, so that removing
    // the name frees nothing yet); whether there was none; whether the new one is in place.
    std::string mOld;
    int mOldSlot = -1;
    int mOldFd = -1;
    bool mNoneBefore = false;
    bool mPlaced = false;
    // A file written into in place: open from TakeRoom on, its new size, and whether writing
    // it has changed it yet.
    int mInPlaceFd = -1;
    off_t mInPlaceSize = 0;
    bool mInPlaceChanged = false;
    // A stream's writer writes into a pipe that a thread copies into the stream.
    int mPipeWrite = -1;
    std::thread mPump;
    std::atomic<U64> mPumpLines{ 0 };
    std::atomic<U64> mPumpWrites{ 0 };
    std::atomic<bool> mPumpLeft{ false }; // the writer was given up: the pump stops at once
    char mPumpLast = '\0';
    int mPumpErrno = 0;
    std::function<void( std::exception_ptr )> mPumpFailed;
};

// Writes the text to standard output and flushes it.
void WriteStandardOutput( const std::string& text );
