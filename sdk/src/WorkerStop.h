#pragma once
// Thrown into the worker thread by a cursor call once the session is stopping, so that the
// analyzer's WorkerThread unwinds. Deliberately not a std::exception: a plug-in's
// catch( std::exception& ) must not swallow it. Only the session's thread function catches it.
namespace standin
{
struct WorkerStop
{
};
}
