// Arbitrary bytes as the blocks an output takes over: after a selector byte,
// an XMP packet, an EXIF block, Photoshop's IPTC block or colour-profile
// chunks. Each editor must stay inside the bytes, never grow what it keeps
// (the IPTC block by a padding byte at most), and leave nothing it removes:
// an XMP packet that goes on parses again and holds none of the properties
// cut out; an EXIF block that goes on can be edited again and holds no JPEG.
// With credits (a selector bit) a block may grow by their size (an EXIF
// block by its IFD0 too, written again at its end), and an XMP packet that
// took them takes them again without a change.

#include "engine/codec/EmbeddedPictures.h"
#include "engine/codec/ExifEditing.h"
#include "engine/codec/IccProfileChunks.h"
#include "engine/codec/IptcEditing.h"
#include "engine/codec/TiffReader.h"
#include "engine/codec/XmpEditing.h"
#include "engine/codec/XmpProperties.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/";
// Room for the credits' entries, description or datasets and their texts.
constexpr size_t kCreditsGrowth = 1024;

struct Check {
    bool dropLocation;
    bool failed = false;
};

bool Forbidden(const Check& check, const char* triplet)
{
    const std::string_view name(triplet);
    const size_t first = name.find('\x01');
    if (first == std::string_view::npos)
        return false;
    std::string_view local = name.substr(first + 1);
    local = local.substr(0, local.find('\x01'));
    const vellumark::XmpPropertyKind kind = vellumark::KindOfXmpProperty(name.substr(0, first), local);
    return kind == vellumark::XmpPropertyKind::Picture ||
        (check.dropLocation && kind == vellumark::XmpPropertyKind::Location);
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& check = *static_cast<Check*>(data);
    check.failed = check.failed || Forbidden(check, name);
    for (; *attributes; attributes += 2) {
        check.failed = check.failed || Forbidden(check, attributes[0]);
        if (vellumark::IsBase64Picture(attributes[1]))
            check.failed = true;
    }
}

// The edited packet parses whole and holds nothing the edit cuts out by name.
void CheckXmp(const std::vector<uint8_t>& block, bool dropLocation)
{
    std::string packet(block.begin() + sizeof kXmpId, block.end());
    packet.erase(packet.find_last_not_of('\0') + 1);
    Check check {dropLocation};
    XML_Parser parser = XML_ParserCreateNS("UTF-8", '\x01');
    XML_SetReturnNSTriplet(parser, XML_TRUE);
    XML_SetUserData(parser, &check);
    XML_SetStartElementHandler(parser, &OnStart);
    const bool parsed = XML_Parse(parser, packet.data(), static_cast<int>(packet.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed || check.failed)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const bool dropLocation = (selector & 0x10) != 0;
    vellumark::PhotoCredits credits;
    if (selector & 0x20)
        credits = {
            "Ann \"<&>\" Smith", "\xC2\xA9 2026 Ann Smith, a longer line than four bytes", (selector & 0x40) != 0};
    const size_t growth = credits.Empty() ? 0 : kCreditsGrowth;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    switch (selector & 3) {
    case 0: {
        std::vector<uint8_t> block(kXmpId, kXmpId + sizeof kXmpId);
        block.insert(block.end(), bytes, bytes + length);
        const std::vector<uint8_t> out = vellumark::XmpForOutput(block.data(), block.size(), dropLocation, credits);
        if (out.size() > block.size() + growth)
            __builtin_trap();
        if (!out.empty())
            CheckXmp(out, dropLocation);
        if (!out.empty() && !credits.Empty() && !credits.replace &&
            vellumark::XmpForOutput(out.data(), out.size(), dropLocation, credits) !=
                vellumark::XmpForOutput(out.data(), out.size(), dropLocation))
            __builtin_trap();
        break;
    }
    case 1: {
        const std::vector<uint8_t> out =
            vellumark::ExifForOutput(bytes, length, dropLocation, {length % 64, 24 + length % 3}, credits);
        // A padding byte, IFD0 with two entries more, and the two texts.
        size_t ifd0Bytes = 0;
        if (const auto tiff = vellumark::TiffReader::FromExif(bytes, length); tiff && !credits.Empty()) {
            if (const auto ifd0 = vellumark::ReadIfd(*tiff, tiff->FirstIfd()))
                ifd0Bytes = 1 + 2 + (ifd0->entries.size() + 2) * 12 + 4;
        }
        if (out.size() > length + ifd0Bytes + growth ||
            vellumark::FindJpegStream(out.data(), out.size()) != std::string::npos)
            __builtin_trap();
        if (!out.empty() && !vellumark::ExifCanBeEdited(out.data(), out.size()))
            __builtin_trap();
        break;
    }
    case 2: {
        const std::vector<uint8_t> out = vellumark::IptcForOutput(bytes, length, dropLocation, credits);
        if (out.size() > length + 1 + growth)
            __builtin_trap();
        break;
    }
    default: {
        // Chunks of the rest, each as long as the byte before it says.
        std::vector<std::pair<const uint8_t*, size_t>> chunks;
        for (size_t at = 0; at < length;) {
            const size_t chunk = std::min<size_t>(bytes[at], length - at - 1);
            chunks.push_back({bytes + at + 1, chunk});
            at += 1 + chunk;
        }
        const std::vector<uint8_t> profile = vellumark::JoinIccProfileChunks(chunks);
        if (profile.size() > length)
            __builtin_trap();
        break;
    }
    }
    return 0;
}
