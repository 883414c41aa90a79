#pragma once
// The XMP packet that an output takes over from its source, made to agree
// with the output as its EXIF block is (see ExifEditing.h): the picture is
// upright, it carries no picture of the unstamped photo, and without the
// location nothing may still tell where it was taken.

#include "engine/codec/PhotoCredits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// app1 is an APP1 payload that begins with "http://ns.adobe.com/xap/1.0/\0".
// The packet is read with a namespace-aware XML parser, so each property is
// known by its namespace whatever prefix the packet binds it to
// (XmpProperties.h). Every tiff:Orientation says 1 (one written other than
// as plain text is cut out); thumbnails, pictures and pointers to pictures
// are cut out; with dropLocation, so are the GPS position and the place
// names. A cut takes the attribute or the element whole; every other byte
// stays as written. Empty when the block is not XMP or the packet is not
// well-formed XML with its namespaces bound: then it is left out rather
// than kept with something it should not carry.
//
// The credits become dc:creator (an rdf:Seq) and dc:rights (an rdf:Alt in
// x-default), in a description of their own before the end of rdf:RDF; a
// property of the packet they replace is cut out like the others.
std::vector<uint8_t> XmpForOutput(
    const uint8_t* app1, size_t length, bool dropLocation, const PhotoCredits& credits = {});

// A packet that holds only the credits; empty when both texts are.
std::vector<uint8_t> CreditsOnlyXmp(const PhotoCredits& credits);

} // namespace vellumark
