#include "OutputFile.h"
#include "FileAttributes.h"
#include "HostTypes.h"
#include "I3cThreadPool.h"
#include "NeededThread.h"
#include "RunSignals.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t cBlock = 1 << 20;

// Line ends in a block, counted in byte-wide sums over runs of 255 bytes, which the compiler
// vectorises: several times as fast as std::count, which matters on a large export's tail.
U64 CountLines( const char* bytes, size_t size )
{
    U64 lines = 0;
    while( size > 0 )
    {
        const size_t run = std::min<size_t>( size, 255 );
        unsigned char sum = 0;
        for( size_t i = 0; i < run; ++i )
            sum += bytes[ i ] == '\n';
        lines += sum;
        bytes += run;
        size -= run;
    }
    return lines;
}
// What a temporary's name carries after the destination's name, so that a leftover says what
// made it.
const std::string cMark = ".i3c-decode-";

// The temporary for `path`: a hidden name beside it, shortened where needed to fit NAME_MAX.
std::string TemporaryName( const std::string& path, const std::string& suffix )
{
    std::string base = path.substr( path.rfind( '/' ) + 1 );
    base.resize( std::min( base.size(), size_t( NAME_MAX ) - 1 - cMark.size() - suffix.size() ) );
    return FolderOf( path ) + "/." + base + cMark + suffix;
}

std::string RandomSuffix()
{
    static const char cLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One per thread: a generator shared without a lock would be a data race.
    thread_local std::mt19937_64 random( std::random_device{}() );
    std::string suffix( 6, 'x' );
    for( char& c : suffix )
        c = cLetters[ random() % ( sizeof cLetters - 1 ) ];
    return suffix;
}

// Links `from` to a new hidden name beside `beside`, its suffix after `tag`; answers the name,
// or "" with errno set.
std::string LinkBeside( const std::string& from, const std::string& beside, const std::string& tag, int flags )
{
    for( int attempt = 0; attempt < 100; ++attempt )
    {
        const std::string name = TemporaryName( beside, tag + RandomSuffix() );
        if( linkat( AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), flags ) == 0 )
            return name;
        if( errno != EEXIST )
            break;
    }
    return "";
}

// Where a temporary goes that need not sit beside its file: $TMPDIR, or /tmp.
std::string TemporaryFolder()
{
    const char* variable = std::getenv( "TMPDIR" );
    return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

bool ProcAvailable()
{
    static const bool available = access( "/proc/self/fd", X_OK ) == 0;
    return available;
}

std::string DescriptorPath( int fd )
{
    return "/proc/self/fd/" + std::to_string( fd );
}

// Writes everything, waiting where the descriptor is non-blocking; 0 or the error number.
int WriteAll( int fd, const char* data, size_t size )
{
    while( size > 0 )
    {
        const ssize_t written = write( fd, data, size );
        if( written >= 0 )
        {
            data += written;
            size -= size_t( written );
        }
        else if( errno == EAGAIN || errno == EWOULDBLOCK )
        {
            pollfd wait = { fd, POLLOUT, 0 };
            poll( &wait, 1, -1 );
        }
        else if( errno != EINTR )
            return errno;
    }
    return 0;
}
}

OutputFile::OutputFile( const std::string& path ) : mTarget( ResolveOutput( path ) )
{
    switch( mTarget.kind )
    {
    case OutputTarget::Descriptor:
        // The descriptor itself, so that its offset and append mode hold (`>>`, a shell group).
        mFd = fcntl( mTarget.descriptor, F_DUPFD_CLOEXEC, 3 );
        if( mFd < 0 )
            throw OutputWriteError( mTarget.name );
        break;
    case OutputTarget::Device:
        mFd = open( mTarget.target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY );
        if( mFd < 0 )
            throw OutputWriteError( mTarget.name );
        break;
    case OutputTarget::Replace:
    {
        // The file to be replaced is the one there now: its attributes are taken from it alone,
        // and one written into in place is written only if the name still leads to it.
        if( mTarget.exists && ( mOriginal = KeepFile( mTarget.target ) ) < 0 && errno != 0 )
            throw OutputWriteError( mTarget.name );
        // A file written into in place may have its temporary elsewhere.
        const std::string folder = FolderOf( mTarget.target );
        try
        {
            OpenTemporary( mTarget.inPlace && faccessat( AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS ) != 0
                               ? TemporaryFolder()
                               : folder,
                           mTarget.target, true );
        }
        catch( ... )
        {
            if( mOriginal >= 0 )
                close( mOriginal );
            throw;
        }
        break;
    }
    }
}

std::unique_ptr<OutputFile> OutputFile::Scratch()
{
    std::unique_ptr<OutputFile> file( new OutputFile() );
    const std::string folder = TemporaryFolder();
    file->mTarget.name = folder;
    file->OpenTemporary( folder, "i3c-decode", false );
    file->mTarget.name = file->mTemporary;
    return file;
}

void OutputFile::OpenTemporary( const std::string& folder, const std::string& path, bool tryUnnamed )
{
    if( tryUnnamed && ProcAvailable() )
    {
        mFd = open( folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600 );
        mUnnamed = mFd >= 0;
        // Elsewhere a named temporary serves.
        if( !mUnnamed && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL )
            throw OutputWriteError( mTarget.name );
    }
    if( !mUnnamed )
    {
        std::string pattern = TemporaryName( folder + "/" + path.substr( path.rfind( '/' ) + 1 ), "XXXXXX" );
        mFd = mkostemp( &pattern[ 0 ], O_CLOEXEC );
        if( mFd < 0 )
            throw OutputWriteError( mTarget.name );
        mTemporary = pattern;
        mSlot = RunSignals::Register( mTemporary );
    }
    // The user's alone, whatever the umask (the writer opens it again); the output's own
    // attributes come at the commit (TakeAttributes).
    fchmod( mFd, 0600 );
}

OutputFile::~OutputFile()
{
    StopPump();
    if( !mTemporary.empty() )
        unlink( mTemporary.c_str() );
    RunSignals::Unregister( mSlot );
    if( mFd >= 0 )
        close( mFd );
    DropOld();
    if( mOldFd >= 0 )
        close( mOldFd );
    if( mOriginal >= 0 )
        close( mOriginal );
    if( mInPlaceFd >= 0 )
        close( mInPlaceFd );
}

void OutputFile::Write( const char* data, size_t size )
{
    errno = WriteAll( mFd, data, size );
    if( errno != 0 )
        throw OutputWriteError( mTarget.name );
    mWritten += size;
    if( mTarget.kind == OutputTarget::Replace && mWritten - mWrittenOut >= cWriteOutStep )
        WriteOut();
}

void OutputFile::WriteOut()
{
    // Only started, not waited for; a file system that cannot do it has lost nothing.
    sync_file_range( mFd, off_t( mWrittenOut ), off_t( mWritten - mWrittenOut ), SYNC_FILE_RANGE_WRITE );
    mWrittenOut = mWritten;
}

std::string OutputFile::BeginWriter( std::function<void( std::exception_ptr )> failed )
{
    if( mTarget.kind == OutputTarget::Replace )
    {
        // Made here: following the writer, called while it runs, must not fail.
        mFollowBuffer.resize( cBlock );
        return Openable( mUnnamed ? DescriptorPath( mFd ) : mTemporary );
    }
    // The writer truncates what it opens: it gets a pipe, copied into the stream as it comes.
    int ends[ 2 ];
    if( pipe2( ends, O_CLOEXEC ) != 0 )
        throw OutputWriteError( mTarget.name );
    fcntl( ends[ 1 ], F_SETPIPE_SZ, int( cBlock ) );
    mPipeWrite = ends[ 1 ];
    mPumpFailed = std::move( failed );
    mPumpLines = 0;
    mPumpErrno = 0;
    try
    {
        mPump = NeededThread( [ this, from = ends[ 0 ] ] { Pump( from ); } );
    }
    catch( ... )
    {
        close( ends[ 0 ] ); // the write end is closed with the file
        throw;
    }
    return Openable( DescriptorPath( ends[ 1 ] ) );
}

std::string OutputFile::Openable( const std::string& path ) const
{
    // The writer does not say why it could not open the path (no descriptor left): opened
    // here as it will open it, the system says.
    const int probe = open( path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY );
    if( probe < 0 )
        throw OutputWriteError( mTarget.name );
    close( probe );
    return path;
}

void OutputFile::Pump( int from )
{
    std::vector<char> buffer( cBlock );
    for( ;; )
    {
        const ssize_t size = read( from, buffer.data(), buffer.size() );
        // Checked once per read, not per byte: LeaveWriter wakes the read with a byte of its own.
        if( mPumpLeft.load( std::memory_order_acquire ) )
            return;
        if( size == 0 || ( size < 0 && errno != EINTR ) )
            break;
        if( size < 0 )
            continue;
        mPumpLines.fetch_add( CountLines( buffer.data(), size_t( size ) ), std::memory_order_relaxed );
        mPumpLast = buffer[ size_t( size ) - 1 ];
        // After a failure the rest is read and passed over, so that the writer never blocks.
        if( mPumpErrno != 0 )
            continue;
        mPumpWrites.fetch_add( 1, std::memory_order_relaxed );
        mPumpErrno = WriteAll( mFd, buffer.data(), size_t( size ) );
        mPumpWrites.fetch_add( 1, std::memory_order_relaxed );
        if( mPumpErrno != 0 && mPumpFailed )
        {
            errno = mPumpErrno;
            mPumpFailed( std::make_exception_ptr( OutputWriteError( mTarget.name ) ) );
        }
    }
    close( from );
}

void OutputFile::LeaveWriter()
{
    if( !mPump.joinable() )
        return;
    mPumpLeft.store( true, std::memory_order_release );
    // Never blocks: a full pipe has a read to come, which sees the flag.
    fcntl( mPipeWrite, F_SETFL, O_NONBLOCK );
    const ssize_t woken = write( mPipeWrite, "", 1 );
    (void)woken;
    StopPump();
}

void OutputFile::StopPump()
{
    if( mPipeWrite >= 0 )
    {
        close( mPipeWrite );
        mPipeWrite = -1;
    }
    if( mPump.joinable() )
        mPump.join();
}

void OutputFile::FollowTemporary()
{
    // A file written again from the start (shorter than what was counted) is counted again.
    struct stat info;
    if( fstat( mFd, &info ) == 0 && U64( info.st_size ) < mFollowed )
    {
        mFollowed = 0;
        mFollowedLines = 0;
        mWrittenOut = 0;
    }
    std::vector<char>& buffer = mFollowBuffer;
    if( buffer.empty() )
        buffer.resize( cBlock );
    for( ssize_t size; ( size = pread( mFd, buffer.data(), buffer.size(), off_t( mFollowed ) ) ) > 0; )
    {
        mFollowedLines += CountLines( buffer.data(), size_t( size ) );
        mFollowedLast = buffer[ size_t( size ) - 1 ];
        mFollowed += U64( size );
    }
}

void OutputFile::FollowWriter()
{
    if( mTarget.kind != OutputTarget::Replace )
        return;
    FollowTemporary();
    // What is written and read back is on its way to the disk in large steps, as Write does.
    if( mFollowed - mWrittenOut >= cWriteOutStep )
    {
        mWritten = mFollowed;
        WriteOut();
    }
}

void OutputFile::EndWriter( U64 lines )
{
    U64 written = 0;
    char last = '\0';
    if( mTarget.kind == OutputTarget::Replace )
    {
        FollowTemporary();
        if( mFollowedLines != lines )
        {
            // Written again from the start beyond what was counted, unseen: counted whole
            // before it is told short.
            mFollowed = mFollowedLines = 0;
            mFollowedLast = '\0';
            FollowTemporary();
        }
        written = mFollowedLines;
        last = mFollowedLast;
        std::vector<char>().swap( mFollowBuffer );
    }
    else
    {
        StopPump();
        errno = mPumpErrno;
        if( errno != 0 )
            throw OutputWriteError( mTarget.name );
        written = mPumpLines;
        last = mPumpLast;
    }
    if( written == lines && ( lines == 0 || last == '\n' ) )
    {
        if( mTarget.kind == OutputTarget::Replace )
        {
            mWritten = U64( lseek( mFd, 0, SEEK_END ) );
            WriteOut();
        }
        return;
    }
    // The writer reports no errors: a write at the end of the file tells what stopped it.
    struct stat info;
    if( mTarget.kind == OutputTarget::Replace && fstat( mFd, &info ) == 0 )
    {
        if( pwrite( mFd, "\n", 1, info.st_size ) < 0 )
            throw OutputWriteError( mTarget.name );
        const int ignored = ftruncate( mFd, info.st_size );
        (void)ignored;
    }
    throw HostError( "cannot write '" + mTarget.name + "': the export stopped after " + std::to_string( written ) +
                     " of " + std::to_string( lines ) + " lines" );
}

std::string OutputFile::ReadBack() const
{
    std::string text;
    std::vector<char> buffer( cBlock );
    off_t at = 0;
    for( ssize_t size; ( size = pread( mFd, buffer.data(), buffer.size(), at ) ) > 0; at += size )
        text.append( buffer.data(), size_t( size ) );
    return text;
}

void OutputFile::WriteOutRest()
{
    if( mTarget.kind == OutputTarget::Replace )
        WriteOut();
}

void OutputFile::TakeAttributes()
{
    // Whoever may make names in the folder may have put another file, or a link, at the name
    // meanwhile: its owner and mode are not taken, nor the replaced file's, whose place it took.
    struct stat original, now;
    if( mOriginal >= 0 && fstat( mOriginal, &original ) == 0 && lstat( mTarget.target.c_str(), &now ) == 0 &&
        S_ISREG( now.st_mode ) && now.st_dev == original.st_dev && now.st_ino == original.st_ino )
        CopyAttributes( mOriginal, mFd );
    else
        fchmod( mFd, mTarget.mode );
    // Held no longer: EndCommit frees the replaced file when it lets it go.
    if( mOriginal >= 0 )
        close( mOriginal );
    mOriginal = -1;
}

bool OutputFile::KeepOld()
{
    if( mTarget.kind != OutputTarget::Replace || mTarget.inPlace )
        return true;
    struct stat info;
    if( lstat( mTarget.target.c_str(), &info ) != 0 )
    {
        mNoneBefore = errno == ENOENT;
        return true;
    }
    // A folder stays where it is, and the rename over it fails; anything else (a file, or a link
    // or FIFO made there since the check) is kept by a link to itself.
    if( S_ISDIR( info.st_mode ) )
        return true;
    mOld = LinkBeside( mTarget.target, mTarget.target, "old-", 0 );
    if( mOld.empty() )
        return false;
    mOldSlot = RunSignals::Register( mOld );
    mOldFd = open( mOld.c_str(), O_PATH | O_CLOEXEC );
    return true;
}

void OutputFile::PutInPlace()
{
    if( mTarget.kind != OutputTarget::Replace )
        return;
    if( mUnnamed )
    {
        // Where there is no file yet, the temporary is linked in place: no name is made.
        if( mNoneBefore &&
            linkat( AT_FDCWD, DescriptorPath( mFd ).c_str(), AT_FDCWD, mTarget.target.c_str(), AT_SYMLINK_FOLLOW ) == 0 )
        {
            mPlaced = true;
            return;
        }
        if( mNoneBefore && errno != EEXIST )
            throw OutputWriteError( mTarget.name );
        // Else it is linked to a hidden name first: a link cannot replace a file. One made there
        // since KeepOld is kept now, so that it too can be put back.
        if( mNoneBefore )
        {
            mNoneBefore = false;
            KeepOld();
        }
        mTemporary = LinkBeside( DescriptorPath( mFd ), mTarget.target, "", AT_SYMLINK_FOLLOW );
        if( mTemporary.empty() )
            throw OutputWriteError( mTarget.name );
        mSlot = RunSignals::Register( mTemporary );
    }
    if( std::rename( mTemporary.c_str(), mTarget.target.c_str() ) != 0 )
        throw OutputWriteError( mTarget.name );
    mTemporary.clear();
    RunSignals::Unregister( mSlot );
    mSlot = -1;
    mPlaced = true;
}

void OutputFile::TakeRooms( const std::vector<OutputFile*>& inPlace )
{
    std::vector<std::pair<dev_t, U64>> checked;
    try
    {
        for( OutputFile* file : inPlace )
            file->TakeRoom( checked );
    }
    catch( ... )
    {
        ReleaseRooms( inPlace );
        throw;
    }
}

void OutputFile::ReleaseRooms( const std::vector<OutputFile*>& inPlace )
{
    for( OutputFile* file : inPlace )
        file->ReleaseRoom();
}

void OutputFile::TakeRoom( std::vector<std::pair<dev_t, U64>>& checked )
{
    struct stat temporary, old;
    if( fstat( mFd, &temporary ) != 0 )
        throw OutputWriteError( mTarget.name );
    mInPlaceSize = temporary.st_size;
    // Whoever may change names in its folder (where it is no mount point: another mount
    // namespace) may have put a link, a FIFO or a file of its own at the name meanwhile: none
    // is followed, waited on or written.
    struct stat kept;
    mInPlaceFd = open( mTarget.target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY );
    if( mInPlaceFd < 0 && errno != ELOOP && errno != ENXIO )
        throw OutputWriteError( mTarget.name );
    if( mInPlaceFd < 0 || mOriginal < 0 || fstat( mOriginal, &kept ) != 0 || fstat( mInPlaceFd, &old ) != 0 ||
        old.st_dev != kept.st_dev || old.st_ino != kept.st_ino )
    {
        if( mInPlaceFd >= 0 )
            close( mInPlaceFd );
        mInPlaceFd = -1;
        throw HostError( "cannot write '" + mTarget.name + "': another file took its name during the run" );
    }
    fcntl( mInPlaceFd, F_SETFL, fcntl( mInPlaceFd, F_GETFL ) & ~O_NONBLOCK );
    if( mInPlaceSize == 0 || fallocate( mInPlaceFd, FALLOC_FL_KEEP_SIZE, 0, mInPlaceSize ) == 0 )
        return;
    if( errno != EOPNOTSUPP && errno != ENOSYS )
        throw OutputWriteError( mTarget.name );
    // A file system that takes no room ahead (exfat, some FUSE and network ones): its free room
    // is checked against the blocks the new content needs beyond those the file holds, with
    // what the others checked there need. One that tells no figures is written unchecked.
    struct statvfs room;
    if( fstatvfs( mInPlaceFd, &room ) != 0 || room.f_blocks == 0 || room.f_frsize == 0 )
        return;
    const U64 block = room.f_frsize;
    const U64 needed = ( U64( mInPlaceSize ) + block - 1 ) / block, held = U64( old.st_blocks ) * 512 / block;
    if( needed <= held )
        return;
    auto on = std::find_if( checked.begin(), checked.end(), [ & ]( const auto& entry ) { return entry.first == old.st_dev; } );
    if( on == checked.end() )
        on = checked.insert( on, { old.st_dev, 0 } );
    on->second += needed - held;
    if( on->second > U64( room.f_bavail ) )
    {
        errno = ENOSPC;
        throw OutputWriteError( mTarget.name );
    }
}

void OutputFile::ReleaseRoom()
{
    if( mInPlaceFd < 0 )
        return;
    // Cut at its own end, the file loses nothing but the blocks taken beyond it.
    const off_t end = lseek( mInPlaceFd, 0, SEEK_END );
    if( end >= 0 )
    {
        const int ignored = ftruncate( mInPlaceFd, end );
        (void)ignored;
    }
    close( mInPlaceFd );
    mInPlaceFd = -1;
}

void OutputFile::WriteInPlace()
{
    // As a shell's `>` would, but into the room taken and over the old content, so that a full
    // disk has failed before.
    int error = 0;
    for( off_t at = 0; error == 0 && at < mInPlaceSize; )
    {
        const ssize_t sent = sendfile( mInPlaceFd, mFd, &at, size_t( mInPlaceSize - at ) );
        if( sent > 0 )
            mInPlaceChanged = true;
        else if( !( sent < 0 && errno == EINTR ) )
            error = sent < 0 ? errno : EIO;
    }
    if( error == 0 )
    {
        if( ftruncate( mInPlaceFd, mInPlaceSize ) != 0 )
            error = errno;
        else
            mInPlaceChanged = true;
    }
    if( close( mInPlaceFd ) != 0 && error == 0 )
        error = errno;
    mInPlaceFd = -1;
    errno = error;
    if( error != 0 )
        throw OutputWriteError( mTarget.name );
}

void OutputFile::WriteAllInPlace( const std::vector<OutputFile*>& files, const std::vector<OutputFile*>& inPlace )
{
    for( size_t k = 0; k < inPlace.size(); ++k )
    {
        OutputFile& file = *inPlace[ k ];
        const std::string name = "'" + file.mTarget.name + "'";
        std::exception_ptr failure;
        RunSignals::SayIfEnded( "i3c-decode: stopped while " + name + " was written in place: it may be partly written\n" );
        try
        {
            RunSignals::Interruptible( [ &file ] { file.WriteInPlace(); } );
        }
        catch( const HostError& error )
        {
            // What it leaves: the failed file changed or not, and those written before it.
            std::string said = error.what();
            if( file.mInPlaceChanged )
                said += "; " + name + " is left partly written";
            std::string before;
            for( size_t b = 0; b < k; ++b )
                before += ( b == 0 ? "'" : b + 1 == k ? " and '" : ", '" ) + inPlace[ b ]->mTarget.name + "'";
            if( k > 0 )
                said += "; " + before + ( k > 1 ? " are" : " is" ) + " already written";
            failure = std::make_exception_ptr( HostError( said, error.ExitCode() ) );
        }
        catch( ... )
        {
            failure = std::current_exception();
        }
        RunSignals::SayIfEnded( "" );
        if( failure )
        {
            ReleaseRooms( inPlace );
            Undo( files, failure );
        }
    }
}

void OutputFile::PutBack( std::vector<std::string>& left )
{
    if( !mPlaced )
        return;
    mPlaced = false;
    if( mNoneBefore )
    {
        if( unlink( mTarget.target.c_str() ) != 0 )
            left.push_back( "'" + mTarget.target + "'" );
    }
    else if( !mOld.empty() )
    {
        // Should that fail, the old file stays under its hidden name, never removed.
        if( std::rename( mOld.c_str(), mTarget.target.c_str() ) != 0 )
            left.push_back( "'" + mOld + "' (the old '" + mTarget.target + "', not put back)" );
        mOld.clear();
        RunSignals::Unregister( mOldSlot );
        mOldSlot = -1;
    }
}

void OutputFile::DropHidden( std::vector<std::string>& left )
{
    for( std::string* name : { &mTemporary, &mOld } )
        if( !name->empty() && unlink( name->c_str() ) != 0 && errno != ENOENT )
            left.push_back( "'" + *name + "'" );
    mTemporary.clear();
    RunSignals::Unregister( mSlot );
    mSlot = -1;
    mOld.clear();
    RunSignals::Unregister( mOldSlot );
    mOldSlot = -1;
}

void OutputFile::DropOld()
{
    if( !mOld.empty() )
        unlink( mOld.c_str() );
    mOld.clear();
    RunSignals::Unregister( mOldSlot );
    mOldSlot = -1;
}

void OutputFile::CommitAll( const std::vector<OutputFile*>& files )
{
    // The room of every file written in place is taken before any output is put in place, so
    // that one without room leaves every output as it was; they are written last, as what is
    // written into cannot be put back.
    std::vector<OutputFile*> inPlace;
    for( OutputFile* file : files )
        if( file->mTarget.kind == OutputTarget::Replace && file->mTarget.inPlace )
            inPlace.push_back( file );
    if( !inPlace.empty() )
        RunSignals::Interruptible( [ &inPlace ] { TakeRooms( inPlace ); } );
    bool ending = false;
    try
    {
        // Held back from the first rename to the last, signals leave every renamed output old or
        // every one new. One that came just before may be removing the temporaries on another
        // thread: then nothing is renamed.
        RunSignals::Hold hold;
        ending = RunSignals::Ending();
        if( !ending )
            RenameAll( files );
    }
    catch( ... )
    {
        // Nothing was written in place: the room taken for it goes back.
        ReleaseRooms( inPlace );
        throw;
    }
    if( ending )
    {
        ReleaseRooms( inPlace );
        RunSignals::AwaitEnd();
    }
    WriteAllInPlace( files, inPlace );
}

void OutputFile::RenameAll( const std::vector<OutputFile*>& files )
{
    // Every new file takes the attributes of the one it replaces, and every old file is kept,
    // before any new one is put in place. One that cannot be kept (a link the system refuses)
    // is replaced for good: last, so that a failure before it leaves it as it was.
    std::vector<OutputFile*> order, unkept;
    for( OutputFile* file : files )
    {
        if( file->mTarget.kind == OutputTarget::Replace && !file->mTarget.inPlace )
            file->TakeAttributes();
        if( !file->mTarget.inPlace )
            ( file->KeepOld() ? order : unkept ).push_back( file );
    }
    order.insert( order.end(), unkept.begin(), unkept.end() );
    try
    {
        for( OutputFile* file : order )
            file->PutInPlace();
    }
    catch( ... )
    {
        Undo( files, std::current_exception() );
    }
}

void OutputFile::Undo( const std::vector<OutputFile*>& files, std::exception_ptr failure )
{
    // Held back, as the renames were. The hidden names go at once, so that the message names
    // any the system keeps (a folder made append-only meanwhile).
    const RunSignals::Hold hold;
    std::vector<std::string> left;
    for( size_t k = files.size(); k > 0; --k )
        files[ k - 1 ]->PutBack( left );
    for( OutputFile* file : files )
        file->DropHidden( left );
    if( left.empty() )
        std::rethrow_exception( failure );
    std::string names;
    for( const std::string& name : left )
        names += ( names.empty() ? "" : ", " ) + name;
    try
    {
        std::rethrow_exception( failure );
    }
    catch( const HostError& error )
    {
        throw HostError( std::string( error.what() ) + "; the system would not let the run remove " + names,
                         error.ExitCode() );
    }
}

void OutputFile::EndCommit( const std::vector<OutputFile*>& files )
{
    // The old files are held open: their names all go first, then their blocks are freed,
    // which takes a while for large files (their cached pages, and where the file system
    // discards what it frees, the disk's answer): large ones side by side, the largest here.
    std::vector<std::pair<U64, OutputFile*>> held;
    for( OutputFile* file : files )
    {
        file->DropOld();
        struct stat info;
        if( file->mOldFd >= 0 )
            held.emplace_back( fstat( file->mOldFd, &info ) == 0 ? U64( info.st_size ) : 0, file );
    }
    std::sort( held.begin(), held.end(), []( const auto& a, const auto& b ) { return a.first > b.first; } );
    const size_t large = size_t(
        std::count_if( held.begin(), held.end(), []( const auto& old ) { return old.first >= cFreedAside; } ) );
    I3C::ThreadPool helpers( large > 1 ? large - 1 : 0 );
    std::vector<I3C::ThreadPool::Job> freeing; // waited for before the threads end
    for( size_t k = 1; k < large; ++k )
        freeing.push_back( helpers.Run( [ file = held[ k ].second ] { file->CloseOld(); } ) );
    for( size_t k = 0; k < held.size(); ++k )
        if( k == 0 || k >= large )
            held[ k ].second->CloseOld();
}

void OutputFile::CloseOld()
{
    close( mOldFd );
    mOldFd = -1;
}

void OutputFile::Commit()
{
    WriteOutRest();
    CommitAll( { this } );
    EndCommit( { this } );
}

void OutputFile::RemoveTemporaries()
{
    RunSignals::RemoveAll();
}

void WriteStandardOutput( const std::string& text )
{
    errno = 0;
    if( std::fwrite( text.data(), 1, text.size(), stdout ) != text.size() || std::fflush( stdout ) != 0 )
        throw HostError( std::string( "cannot write to standard output: " ) + std::strerror( errno ) );
}
