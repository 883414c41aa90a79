#pragma once
// Libraries loaded at their first use rather than linked, so that a process
// that never needs them starts without them: each stays loaded for the rest
// of the process.

#include <dlfcn.h>
#include <string>

namespace vellumark {

// The library of this file name; null when it cannot be loaded, why then
// holding the loader's reason.
inline void* OpenSharedLibrary(const char* soname, std::string& why)
{
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        why = reason ? reason : soname;
    }
    return library;
}

// Sets function to the library's function of this name; false when it has none.
template <class Function> bool FindFunction(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace vellumark
