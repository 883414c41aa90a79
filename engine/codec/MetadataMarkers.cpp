/*
 * Moves EXIF, XMP, Photoshop and colour profile data between libjpeg's marker list and the codec's
 * own structures. Saving has to be asked for before the header is read, since libjpeg drops the
 * payloads it was not told to keep. Reading then copies them out of the decoder's list, and
 * locating compares the copied EXIF block with the stream, so it needs the metadata that reading
 * filled.
 */
#include "engine/codec/MetadataMarkers.h"

#include "engine/codec/ExifEditing.h"
#include "engine/codec/IccProfileChunks.h"
#include "engine/codec/JpegSegments.h"

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstring>
#include <utility>

#include <jpeglib.h>

namespace vellumark {

namespace {

// A marker's whole payload: its 16-bit length counts the two length bytes.
constexpr unsigned kWholeMarker = 0xFFFF;

bool Begins(const jpeg_marker_struct& marker, const char* signature, size_t size)
{
    return marker.data_length >= size && std::memcmp(marker.data, signature, size) == 0;
}

void KeepFirst(std::vector<uint8_t>& block, const jpeg_marker_struct& marker)
{
    // A payload taken here begins with its signature and so is not empty: an empty block means
    // that none was taken yet.
    if (block.empty())
        block.assign(marker.data, marker.data + marker.data_length);
}

} // namespace

void SaveMetadataMarkers(jpeg_decompress_struct& cinfo)
{
    // APP1 also holds the EXIF orientation, which decoding applies.
    for (int code : {JPEG_APP0 + 1, JPEG_APP0 + 2, JPEG_APP0 + 13})
        jpeg_save_markers(&cinfo, code, kWholeMarker);
}

void ReadMetadataMarkers(jpeg_decompress_struct& cinfo, JpegMetadata& metadata)
{
    metadata = {};
    std::vector<std::pair<const uint8_t*, size_t>> app2;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        // The signatures are compared with their closing NUL. A damaged EXIF
        // block gives way to a later one that can be read.
        if (m->marker == JPEG_APP0 + 1 && Begins(*m, "Exif\0", 6)) {
            if (ExifCanBeEdited(m->data, m->data_length))
                KeepFirst(metadata.exif, *m);
        } else if (m->marker == JPEG_APP0 + 1 && Begins(*m, "http://ns.adobe.com/xap/1.0/", 29))
            KeepFirst(metadata.xmp, *m);
        else if (m->marker == JPEG_APP0 + 13 && Begins(*m, "Photoshop 3.0", 14))
            KeepFirst(metadata.photoshop, *m);
        else if (m->marker == JPEG_APP0 + 2)
            app2.push_back({m->data, m->data_length});
    }
    // The pairs point into the marker memory that cinfo owns, so they are joined while it still
    // holds them.
    metadata.iccProfile = JoinIccProfileChunks(app2);
}

void LocateExif(const uint8_t* jpeg, size_t size, JpegMetadata& metadata)
{
    metadata.exifAt = 0;
    if (metadata.exif.empty())
        return;
    // A damaged EXIF block or an XMP one may stand before the kept block, so the segment is known
    // by its length and bytes, not by being the first APP1.
    for (const JpegSegment& segment : SegmentsBeforeScan(jpeg, size)) {
        if (segment.code == JPEG_APP0 + 1 && segment.payloadLength == metadata.exif.size() &&
            std::memcmp(jpeg + segment.payloadAt, metadata.exif.data(), segment.payloadLength) == 0) {
            metadata.exifAt = segment.payloadAt;
            return;
        }
    }
}

void WriteMetadataMarkers(jpeg_compress_struct& cinfo, const OutputMetadata& metadata)
{
    auto write = [&](bool app1) {
        for (const JpegMarker& marker : metadata.markers) {
            if ((marker.code == JPEG_APP0 + 1) == app1)
                jpeg_write_marker(
                    &cinfo, marker.code, marker.payload.data(), static_cast<unsigned>(marker.payload.size()));
        }
    };
    // A pass keeps the order of metadata.markers, so kOutputExifAt (2 + 18 + 4 = 24) holds only
    // when EXIF is the first APP1 marker there.
    write(true);
    if (!metadata.iccProfile.empty())
        jpeg_write_icc_profile(&cinfo, metadata.iccProfile.data(), static_cast<unsigned>(metadata.iccProfile.size()));
    write(false);
}

} // namespace vellumark
