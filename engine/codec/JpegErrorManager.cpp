#include "engine/codec/JpegErrorManager.h"

#include "base/Errors.h"

#include <jerror.h>

namespace vellumark::jpeg {

namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { Abandon(cinfo, Failure::Library); }

// The warnings after which part of the picture is what the library made up
// for data it could not read: gray, or smeared from the last good rows. The
// others concern markers (an unknown JFIF revision, a colour transform, a
// colour profile, stray bytes between segments, odd but ignored parameters
// of a sequential scan) and leave every pixel as the file holds it.
bool DamagesPictureData(int code)
{
    switch (code) {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    // Level -1 is a warning; the others are trace messages.
    if (level < 0 && DamagesPictureData(cinfo->err->msg_code))
        ErrorsOf(cinfo).dataDamaged = true;
}

void OutputMessage(j_common_ptr) {}
void FormatNothing(j_common_ptr, char*) {}

// The numbers users meet with real files are those of libjpeg release 6a;
// libjpeg-turbo has renumbered its messages, so they are found by name.
int ShownNumber(int code)
{
    switch (code) {
    case JERR_ARITH_NOTIMPL:
        return 1;
    case JERR_BAD_PRECISION:
        return 13;
    case JERR_IMAGE_TOO_BIG:
        return 40;
    case JERR_INPUT_EMPTY:
        return 41;
    case JERR_NO_IMAGE:
        return 50;
    case JERR_NO_SOI:
        return 52;
    case JERR_SOF_NO_SOS:
        return 58;
    default:
        return code;
    }
}

} // namespace

ErrorManager& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void Abandon(j_common_ptr cinfo, Failure failure)
{
    ErrorManager& err = ErrorsOf(cinfo);
    err.failure = failure;
    longjmp(err.jump, 1);
}

jpeg_error_mgr* InitErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.pub.format_message = FormatNothing;
    err.failure = Failure::Library;
    err.dataDamaged = false;
    return &err.pub;
}

[[noreturn]] void ThrowFailure(const ErrorManager& err, const char* memoryMessage)
{
    switch (err.failure) {
    case Failure::TooManyScans:
        throw EJPEG(0, FormatMessage("Damaged JPEG file: more than %d scans", err.scanLimit));
    case Failure::StreamMemory:
        throw EStreamError(kStreamMemoryMessage);
    case Failure::Library:
        break;
    }
    if (err.pub.msg_code == JERR_OUT_OF_MEMORY)
        throw EOutOfMemory(memoryMessage);
    throw EJPEG(ShownNumber(err.pub.msg_code));
}

} // namespace vellumark::jpeg
