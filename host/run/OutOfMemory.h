#pragma once
// What the program says when an allocation fails.
#include <string>

// "out of memory", with the limit on the address space (ulimit -v) where one is set: under
// such a limit a run runs out long before the machine does.
std::string OutOfMemoryText();
