#pragma once
// The IPTC record that an output takes over from its source. In a JPEG it
// travels in Photoshop's APP13 block among Photoshop's own resources, which
// describe the source file as Photoshop saved it (its thumbnail among them,
// showing the unstamped picture); only the IPTC record goes on.

#include "engine/codec/PhotoCredits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellumark {

// app13 is an APP13 payload that begins with "Photoshop 3.0\0". The result is
// the same kind of block holding only the IPTC-NAA resource (0x0404) and the
// digest Photoshop keeps of it (0x0425), each byte for byte as in the source
// and in its order. With dropLocation the record loses the datasets that name
// the place (content location, city, sub-location, province or state,
// country and its code), and a changed record its digest; a record that does
// not read as datasets to its end is left out. Empty when the block is not
// Photoshop's or no IPTC record stays; a damaged resource ends the reading,
// the resources before it stand.
//
// The credits go into the first record as By-line (2:80) and Copyright
// Notice (2:116), UTF-8 with the coded character set (1:90) saying so;
// without a record they make one. A record that does not read as datasets
// keeps its bytes and takes no credits.
std::vector<uint8_t> IptcForOutput(
    const uint8_t* app13, size_t length, bool dropLocation = false, const PhotoCredits& credits = {});

// A block whose record holds only the credits; empty when both texts are.
std::vector<uint8_t> CreditsOnlyIptc(const PhotoCredits& credits);

} // namespace vellumark
