/*
 * Loads a shared library with dlopen, or takes the entry points of a linked-in plug-in, resolving
 * GetAnalyzerName, CreateAnalyzer and DestroyAnalyzer by name. A missing entry closes the library
 * and throws HostError. The destructor closes the handle unless none was opened or Abandon dropped
 * it.
 */
#include "PluginLoader.h"
#include "HostTypes.h"
#include <dlfcn.h>
#include <unistd.h>

namespace
{
template <typename Function>
Function Entry( void* handle, const char* name, const std::string& path )
{
    void* symbol = dlsym( handle, name );
    if( symbol == nullptr )
    {
        // Closed here because the constructor is about to throw, and a destructor does not run for
        // a constructor that throws.
        dlclose( handle );
        throw HostError( "'" + path + "' is not an analyzer plug-in (no " + name + ")" );
    }
    return reinterpret_cast<Function>( symbol );
}
}

PluginLoader::PluginLoader( const std::string& path )
{
    // Without a slash dlopen would search the library path, not the current folder.
    const std::string file = path.find( '/' ) == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves every symbol at load, so a library with unresolved references fails here
    // rather than at a later call.
    mHandle = dlopen( file.c_str(), RTLD_NOW | RTLD_LOCAL );
    if( mHandle == nullptr )
    {
        const char* why = dlerror();
        throw HostError( "cannot load plug-in '" + path + "': " + ( why ? why : "unknown error" ) +
                         " (--plugin PATH names another)" );
    }
    mGetName = Entry<const char* ( * )()>( mHandle, "GetAnalyzerName", path );
    mCreate = Entry<Analyzer* ( * )()>( mHandle, "CreateAnalyzer", path );
    mDestroy = Entry<void ( * )( Analyzer* )>( mHandle, "DestroyAnalyzer", path );
}

PluginLoader::PluginLoader( const LinkedPlugin& linked )
    : mGetName( linked.getName ), mCreate( linked.create ), mDestroy( linked.destroy )
{
}

PluginLoader::~PluginLoader()
{
    if( mHandle != nullptr )
        dlclose( mHandle );
}

Analyzer* PluginLoader::Create() const
{
    Analyzer* analyzer = mCreate();
    if( analyzer == nullptr )
        throw HostError( "the plug-in created no analyzer" );
    return analyzer;
}

std::string DefaultPluginPath()
{
    std::string path( 4096, '\0' );
    // readlink does not terminate what it writes; one byte is kept spare and the returned length
    // sets the size. On failure the bare name is returned, which the loader's constructor prefixes
    // with "./".
    const ssize_t length = readlink( "/proc/self/exe", &path[ 0 ], path.size() - 1 );
    if( length <= 0 )
        return "libI3cAnalyzer.so";
    path.resize( size_t( length ) );
    // rfind finds the slash before the program's own name, and the plug-in's name replaces that
    // name in the same folder.
    return path.substr( 0, path.rfind( '/' ) + 1 ) + "libI3cAnalyzer.so";
}
