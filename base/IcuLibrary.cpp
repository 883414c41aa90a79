#include "base/IcuLibrary.h"

#include "base/Errors.h"
#include "base/SharedLibrary.h"

#include <string>

// ICU's headers rename every function after their version; the name the
// libraries export is the renamed one.
#define VELLUMARK_ICU_NAME(function) VELLUMARK_ICU_TEXT(function)
#define VELLUMARK_ICU_TEXT(function) #function

namespace vellumark::icu {

namespace {

void* Open(const char* name)
{
    std::string why;
    void* library = OpenSharedLibrary(name, why);
    if (!library)
        throw Exception("Unicode support unavailable: " + why);
    return library;
}

template <class Function> void Resolve(void* library, const char* name, Function& function)
{
    if (!FindFunction(library, name, function))
        throw Exception(std::string("Unicode support unavailable: ") + name + " not found");
}

Functions Load()
{
    void* common = Open("libicuuc.so." U_ICU_VERSION_SHORT);
    void* international = Open("libicui18n.so." U_ICU_VERSION_SHORT);
    Functions f;
    Resolve(common, VELLUMARK_ICU_NAME(u_strFoldCase), f.strFoldCase);
    Resolve(common, VELLUMARK_ICU_NAME(u_errorName), f.errorName);
    Resolve(international, VELLUMARK_ICU_NAME(ucol_open), f.collatorOpen);
    Resolve(international, VELLUMARK_ICU_NAME(ucol_close), f.collatorClose);
    Resolve(international, VELLUMARK_ICU_NAME(ucol_setStrength), f.setStrength);
    Resolve(international, VELLUMARK_ICU_NAME(ucol_setAttribute), f.setAttribute);
    Resolve(international, VELLUMARK_ICU_NAME(ucol_getSortKey), f.sortKey);
    return f;
}

} // namespace

const Functions& Library()
{
    // A failed load throws out of the initialisation, so the next call tries again.
    static const Functions functions = Load();
    return functions;
}

} // namespace vellumark::icu
