#pragma once
// Loads an analyzer plug-in and reaches it through its three exported entry points, as the
// host application does. The library stays loaded until the loader goes (or is abandoned).
#include "HostTypes.h"
#include <Analyzer.h>
#include <string>

class PluginLoader
{
  public:
    // Throws HostError when the library cannot be loaded or lacks an entry point.
    explicit PluginLoader( const std::string& path );
    // The entry points of a plug-in linked into the program: no library is loaded.
    explicit PluginLoader( const LinkedPlugin& linked );
    ~PluginLoader();
    PluginLoader( const PluginLoader& ) = delete;
    PluginLoader& operator=( const PluginLoader& ) = delete;

    const char* Name() const { return mGetName(); }
    // Throws HostError when the plug-in makes no analyzer.
    Analyzer* Create() const;
    using DestroyFunction = void ( * )( Analyzer* );
    DestroyFunction DestroyEntry() const { return mDestroy; }
    // Keeps the library loaded for good: a thread of it may still be running.
    void Abandon() { mHandle = nullptr; }

  private:
    void* mHandle = nullptr;
    const char* ( *mGetName )() = nullptr;
    Analyzer* ( *mCreate )() = nullptr;
    DestroyFunction mDestroy = nullptr;
};

// The plug-in built beside the running program.
std::string DefaultPluginPath();
