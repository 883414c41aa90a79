/*
 * Loads the TIFF, WebP and HEIF libraries at run time and hands out tables of their functions.
 * Each accessor fills its table on the first call, so a missing library shows as an EPhotoFile
 * only when its own format is asked for.
 */
#include "engine/codec/PhotoLibraries.h"

#include "base/SharedLibrary.h"
#include "engine/codec/PhotoReading.h"

#include <string>

namespace vellumark::photolibs {

namespace {

void* Open(PhotoFormat format, const char* soname)
{
    std::string why;
    void* library = OpenSharedLibrary(soname, why);
    if (!library)
        throw EPhotoFile(format, std::string("the library ") + soname + " could not be loaded (" + why + ")");
    return library;
}

template <class Function>
void Resolve(PhotoFormat format, void* library, const char* soname, const char* name, Function& function)
{
    if (!FindFunction(library, name, function))
        throw EPhotoFile(format, std::string("the library ") + soname + " lacks " + name);
}

// Works only where format, library, soname and f are in scope under these names; the field's name
// is also the symbol looked up.
#define VELLUMARK_RESOLVE(name) Resolve(format, library, soname, #name, f.name);

Tiff LoadTiff()
{
    const PhotoFormat format = PhotoFormat::Tiff;
    const char* soname = kTiffSoname;
    // The handle is not closed after the lookups, as the pointers in the table are good only while
    // the library stays loaded.
    void* library = Open(format, soname);
    Tiff f;
    VELLUMARK_TIFF_FUNCTIONS(VELLUMARK_RESOLVE)
    return f;
}

Webp LoadWebp()
{
    const PhotoFormat format = PhotoFormat::Webp;
    Webp f;
    {
        // Each block has its own soname and library for the macro to pick up. Both libraries must
        // load, or there is no table at all.
        const char* soname = kWebpSoname;
        void* library = Open(format, soname);
        VELLUMARK_WEBP_FUNCTIONS(VELLUMARK_RESOLVE)
    }
    {
        const char* soname = kWebpDemuxSoname;
        void* library = Open(format, soname);
        VELLUMARK_WEBPDEMUX_FUNCTIONS(VELLUMARK_RESOLVE)
    }
    return f;
}

Heif LoadHeif()
{
    const PhotoFormat format = PhotoFormat::Heif;
    const char* soname = kHeifSoname;
    void* library = Open(format, soname);
    Heif f;
    VELLUMARK_HEIF_FUNCTIONS(VELLUMARK_RESOLVE)
    return f;
}

#undef VELLUMARK_RESOLVE

} // namespace

// A failed load throws out of the initialisation, so the next call tries again.
const Tiff& TiffLibrary()
{
    // The language runs this initialisation once even when several threads arrive together; the
    // others wait for it.
    static const Tiff functions = LoadTiff();
    return functions;
}

const Webp& WebpLibrary()
{
    static const Webp functions = LoadWebp();
    return functions;
}

const Heif& HeifLibrary()
{
    static const Heif functions = LoadHeif();
    return functions;
}

} // namespace vellumark::photolibs
