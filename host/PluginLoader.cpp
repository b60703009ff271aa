/*
 * Loads an analyzer plug-in as a shared library, or takes the three entry points of a plug-in
 * linked into the program, and makes analyzers through its CreateAnalyzer. A library that lacks
 * GetAnalyzerName, CreateAnalyzer or DestroyAnalyzer is closed and reported as a HostError. The
 * library handle stays open until the destructor, so the entry points it hands out stay valid for
 * that long.
 */
#include "PluginLoader.h"
#include "HostRun.h"
#include <dlfcn.h>

namespace
{
template <typename Function>
Function Entry( void* handle, const char* name, const std::string& path )
{
    void* symbol = dlsym( handle, name );
    if( symbol == nullptr )
    {
        // Closed here because the constructor then throws, and the destructor never runs for a
        // half-built loader.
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
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here and not
    // during a decode; RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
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
    // A null analyzer is turned into an error here, so callers never see one.
    Analyzer* analyzer = mCreate();
    if( analyzer == nullptr )
        throw HostError( "the plug-in created no analyzer" );
    return analyzer;
}
