#pragma once
// The codec's two hooks for the source's metadata: the markers that hold it
// are kept while a stream is decoded, and written into an output right after
// its JFIF header. Both run inside a libjpeg operation, under its error
// handling; neither keeps anything beyond the structures handed in.

#include "engine/codec/JpegMetadata.h"

struct jpeg_decompress_struct;
struct jpeg_compress_struct;

namespace vellumark {

// The output's EXIF payload follows its start of image (2 bytes), the JFIF
// header the library writes (18) and its own marker and length (4): the
// metadata is written right after the header, EXIF first.
inline constexpr size_t kOutputExifAt = 24;

// Before jpeg_read_header: asks the library to keep APP1, APP2 and APP13 whole.
void SaveMetadataMarkers(jpeg_decompress_struct& cinfo);
// After jpeg_read_header: the kept blocks and the reassembled colour profile,
// into a value the caller owns (a library error must skip no destructor).
void ReadMetadataMarkers(jpeg_decompress_struct& cinfo, JpegMetadata& metadata);
// Then, from the stream the header was read from: where its kept EXIF block lies.
void LocateExif(const uint8_t* jpeg, size_t size, JpegMetadata& metadata);
// After jpeg_start_compress and before the first row: the EXIF and XMP
// blocks, the colour profile, then the rest, after the library's JFIF header.
void WriteMetadataMarkers(jpeg_compress_struct& cinfo, const OutputMetadata& metadata);

} // namespace vellumark
