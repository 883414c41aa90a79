/*
 * Turns a JPEG header, as libjpeg parses it, into the request and Huffman tables that the entropy
 * splicing takes. The request's components point into the tables of the same ScanOfJpeg, so a copy
 * would still point at the original's tables; keep the object in place while its request is in
 * use.
 */
#include "tests/support/ScanOfJpeg.h"

#include "tests/support/BareJpeg.h"

#include <algorithm>

namespace vellumark::barejpeg {

namespace {

void BitsOf(const JHUFF_TBL& table, HuffmanTableBits& bits)
{
    int codes = 0;
    for (int len = 1; len <= 16; ++len) {
        bits.counts[len] = table.bits[len];
        codes += table.bits[len];
    }
    // Sixteen byte-sized counts can add up to 4080 while huffval holds 256 entries, so the copy
    // stops there.
    bits.symbols.assign(table.huffval, table.huffval + std::min(codes, 256));
}

} // namespace

bool ReadScanOf(const uint8_t* data, size_t size, ScanOfJpeg& scan)
{
    bool tables = true;
    const bool read = TryDecompress(data, size, [&](jpeg_decompress_struct& d) {
        jpeg_read_header(&d, TRUE);
        SpliceRequest& r = scan.request;
        r = {};
        // jpeg_read_header stops right after the first scan's header, so the source now stands on
        // the first entropy-coded byte.
        r.scan = d.src->next_input_byte;
        r.scanSize = d.src->bytes_in_buffer;
        r.restartInterval = static_cast<int>(d.restart_interval);
        int maxH = 1, maxV = 1;
        for (int c = 0; c < d.num_components; ++c) {
            maxH = std::max(maxH, d.comp_info[c].h_samp_factor);
            maxV = std::max(maxV, d.comp_info[c].v_samp_factor);
        }
        // A scan of one component has one block to an MCU.
        const bool single = d.comps_in_scan == 1;
        const int mcuWidth = single ? 8 : 8 * maxH;
        const int mcuHeight = single ? 8 : 8 * maxV;
        // Rounds up so that a partial MCU at the edge counts: 100 pixels with a largest factor of
        // 2 give (100 + 15) / 16 = 7 columns.
        r.mcuColumns = (static_cast<int>(d.image_width) + mcuWidth - 1) / mcuWidth;
        r.mcuRows = (static_cast<int>(d.image_height) + mcuHeight - 1) / mcuHeight;
        for (int i = 0; i < d.comps_in_scan; ++i) {
            const jpeg_component_info& comp = *d.cur_comp_info[i];
            if (comp.dc_tbl_no < 0 || comp.dc_tbl_no > 3 || comp.ac_tbl_no < 0 || comp.ac_tbl_no > 3 ||
                !d.dc_huff_tbl_ptrs[comp.dc_tbl_no] || !d.ac_huff_tbl_ptrs[comp.ac_tbl_no]) {
                tables = false;
                return;
            }
            SplicedComponent spliced;
            spliced.blocksAcross = single ? 1 : comp.h_samp_factor;
            spliced.blocksDown = single ? 1 : comp.v_samp_factor;
            // Components that name the same table share its slot, which is then filled again with
            // the same contents.
            HuffmanTableBits& dc = scan.tables[static_cast<size_t>(comp.dc_tbl_no)];
            HuffmanTableBits& ac = scan.tables[4 + static_cast<size_t>(comp.ac_tbl_no)];
            BitsOf(*d.dc_huff_tbl_ptrs[comp.dc_tbl_no], dc);
            BitsOf(*d.ac_huff_tbl_ptrs[comp.ac_tbl_no], ac);
            spliced.dc = &dc;
            spliced.ac = &ac;
            r.components.push_back(spliced);
        }
    });
    return read && tables;
}

} // namespace vellumark::barejpeg
