// The library's load-time initialisers (platform/static_init.cpp runs them in order).
#pragma once

namespace bvdsp {

// True between the library's load-time initialisation and its unload. Referencing it also
// keeps the initialisers in a program that links the engine statically.
bool LibraryStaticInitDone();

}  // namespace bvdsp
