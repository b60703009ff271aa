// A plug-in that forwards its three entry points to the real one, and takes a while over
// DestroyAnalyzer once the analyzer is gone, as a plug-in that frees much or ends threads of its
// own may: for runs that must have stopped reading the results by then.
#include <chrono>
#include <dlfcn.h>
#include <thread>

class Analyzer;

namespace
{
struct Real
{
    void* handle = dlopen( I3C_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL );
    const char* ( *name )() = reinterpret_cast<const char* ( * )()>( dlsym( handle, "GetAnalyzerName" ) );
    Analyzer* ( *create )() = reinterpret_cast<Analyzer* ( * )()>( dlsym( handle, "CreateAnalyzer" ) );
    void ( *destroy )( Analyzer* ) = reinterpret_cast<void ( * )( Analyzer* )>( dlsym( handle, "DestroyAnalyzer" ) );
};

const Real& TheReal()
{
    static const Real real;
    return real;
}
}

extern "C" const char* GetAnalyzerName()
{
    return TheReal().name();
}

extern "C" Analyzer* CreateAnalyzer()
{
    return TheReal().create();
}

extern "C" void DestroyAnalyzer( Analyzer* analyzer )
{
    TheReal().destroy( analyzer );
    std::this_thread::sleep_for( std::chrono::milliseconds( 400 ) );
}
