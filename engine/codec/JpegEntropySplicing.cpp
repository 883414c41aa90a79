#include "engine/codec/JpegEntropySplicing.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace vellumark {

namespace {

// The zigzag order of the coefficients: position k of the code holds the
// coefficient at kZigzag[k] of the natural order.
constexpr std::array<uint8_t, 64> kZigzag = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40,
    48, 41, 34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59,
    52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A table to decode by the next bits of the stream and to encode by symbol.
// Codes of up to kFastBits bits are looked up at once (each entry: the
// code's length times 256 plus its symbol, 0 for a longer code or none).
constexpr int kFastBits = 10;
// Reading past AC codes: for the next kSkipBits bits, an entry of the code
// with its value bits together (kSkipLength bits: code and value's length;
// the coefficients it moves on by; whether it is the end of the block, and
// whether the move is checked), 0 for a longer one or none.
constexpr int kSkipBits = 12;
constexpr uint16_t kSkipLength = 31;
constexpr int kSkipAdvanceShift = 5;
constexpr uint16_t kSkipEnd = 1u << 11;
constexpr uint16_t kSkipChecked = 1u << 12;

struct HuffmanCoder {
    std::array<uint16_t, 1 << kFastBits> fast {};
    std::array<uint16_t, 1 << kSkipBits> skip {};
    std::array<int32_t, 17> maxCode {}; // the largest code of each length, -1 for none
    std::array<int32_t, 17> offset {}; // symbol index of a code of each length, less the code
    std::vector<uint8_t> symbols;
    std::array<uint16_t, 256> code {};
    std::array<uint8_t, 256> length {}; // 0: the symbol has no code

    bool Build(const HuffmanTableBits& bits)
    {
        uint32_t next = 0;
        size_t k = 0;
        symbols = bits.symbols;
        for (int len = 1; len <= 16; ++len) {
            offset[static_cast<size_t>(len)] = static_cast<int32_t>(k) - static_cast<int32_t>(next);
            maxCode[static_cast<size_t>(len)] = -1;
            for (int i = 0; i < bits.counts[len]; ++i, ++k, ++next) {
                if (k >= bits.symbols.size() || next >= (1u << len))
                    return false;
                const uint8_t symbol = bits.symbols[k];
                code[symbol] = static_cast<uint16_t>(next);
                length[symbol] = static_cast<uint8_t>(len);
                maxCode[static_cast<size_t>(len)] = static_cast<int32_t>(next);
                if (len <= kFastBits) {
                    const uint32_t first = next << (kFastBits - len);
                    std::fill_n(
                        fast.begin() + first, 1u << (kFastBits - len), static_cast<uint16_t>(len << 8 | symbol));
                }
                const int run = symbol >> 4;
                const int size = symbol & 15;
                uint16_t entry = 0;
                if (len + size <= kSkipBits) {
                    if (size > 0)
                        entry = static_cast<uint16_t>((len + size) | (run + 1) << kSkipAdvanceShift | kSkipChecked);
                    else if (run == 15)
                        entry = static_cast<uint16_t>(len | 16 << kSkipAdvanceShift);
                    else if (run == 0)
                        entry = static_cast<uint16_t>(len | kSkipEnd);
                }
                // Every value of the value bits gives the same entry.
                if (entry != 0) {
                    const uint32_t first = next << (kSkipBits - len);
                    std::fill_n(skip.begin() + first, 1u << (kSkipBits - len), entry);
                }
            }
            next <<= 1;
        }
        return true;
    }

    // The symbol that the 16 bits peek start with and its code's length;
    // -1 for no code.
    int Decode(uint32_t peek, int& len) const
    {
        const uint16_t entry = fast[peek >> (16 - kFastBits)];
        if (entry != 0) {
            len = entry >> 8;
            return entry & 0xFF;
        }
        for (int l = kFastBits + 1; l <= 16; ++l) {
            const auto value = static_cast<int32_t>(peek >> (16 - l));
            if (value <= maxCode[static_cast<size_t>(l)]) {
                const auto index = static_cast<size_t>(offset[static_cast<size_t>(l)] + value);
                len = l;
                return index < symbols.size() ? symbols[index] : -1;
            }
        }
        return -1;
    }
};

// The stuffed bytes from a segment's start that hold its first whole bytes
// of data, count of them.
const uint8_t* AfterBytes(const uint8_t* p, size_t count)
{
    while (count > 0) {
        const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, count));
        if (!ff)
            return p + count;
        count -= static_cast<size_t>(ff - p) + 1;
        p = ff + 2; // 0xFF and its stuffed zero
    }
    return p;
}

// The bits of an entropy-coded segment, its stuffed zero bytes dropped; it
// stops at the first marker and reads zeros past it, which Take refuses.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : p_(data), end_(data + size), segment_(data), cursor_(data) {}

    uint32_t Peek16()
    {
        if (bits_ < 16)
            Fill();
        return static_cast<uint32_t>(acc_ >> 48);
    }
    bool Take(int n)
    {
        if (n > bits_) {
            Fill();
            if (n > bits_)
                return false;
        }
        acc_ <<= n;
        bits_ -= n;
        return true;
    }
    // n from 1 to 16 bits.
    bool Get(int n, uint32_t& value)
    {
        if (n > bits_)
            Fill();
        value = static_cast<uint32_t>(acc_ >> (64 - n));
        return Take(n);
    }
    // At the end of a segment: what is left is the padding of its last byte,
    // and the marker follows.
    bool AtMarker(uint8_t marker)
    {
        Fill();
        if (bits_ >= 8 || !stopped_ || end_ - p_ < 2 || p_[0] != 0xFF || p_[1] != marker)
            return false;
        p_ += 2;
        acc_ = 0;
        bits_ = 0;
        stopped_ = false;
        segment_ = p_;
        cursor_ = p_;
        cursorBytes_ = 0;
        loaded_ = 0;
        return true;
    }

    // The place of the next bit, from scan's first byte on.
    void PlaceOf(const uint8_t* scan, ScanPlace& place)
    {
        const size_t taken = BitsTaken();
        const size_t whole = taken / 8;
        cursor_ = AfterBytes(cursor_, whole - cursorBytes_);
        cursorBytes_ = whole;
        place.byte = static_cast<size_t>(cursor_ - scan);
        place.bit = static_cast<int>(taken % 8);
    }

    // Where the next bit lies: the stuffed bytes of the scan up to the byte
    // that holds it (whole segments with their markers, then the whole
    // bytes of this one), and how many bits of that byte are taken.
    const uint8_t* SegmentStart() const { return segment_; }
    size_t BitsTaken() const { return 8 * loaded_ - static_cast<size_t>(bits_); }

    // At least n (up to 57) bits ahead, unless the segment ends first.
    void Ensure(int n)
    {
        if (bits_ < n)
            Fill();
    }
    // The next n (1 to 32) bits, taken or not.
    uint32_t Show(int n) const { return static_cast<uint32_t>(acc_ >> (64 - n)); }
    // Takes n bits known to be there.
    void Drop(int n)
    {
        acc_ <<= n;
        bits_ -= n;
    }
    int Available() const { return bits_; }
    // Whether the segment's last byte before a marker, or the data's end, is
    // among the bits read in.
    bool Stopped() const { return stopped_; }

    // Reads past one block: its DC difference is added to pred, its AC
    // codes are read past, each with its value bits at once. The reader's
    // state stays in registers for the block.
    bool SkipBlock(const HuffmanCoder& dc, const HuffmanCoder& ac, int& pred)
    {
        if (bits_ < 32)
            Fill();
        int len = 0;
        const int s = dc.Decode(static_cast<uint32_t>(acc_ >> 48), len);
        if (s < 0 || s > 11 || len + s > bits_)
            return false;
        if (s > 0) {
            const auto value = static_cast<uint32_t>((acc_ << len) >> (64 - s));
            pred += value < (1u << (s - 1)) ? static_cast<int>(value) - (1 << s) + 1 : static_cast<int>(value);
        }
        uint64_t acc = acc_ << (len + s);
        int bits = bits_ - (len + s);
        bool ok = true;
        for (int k = 1; k < 64;) {
            if (bits < 32) {
                // Most often eight bytes without a 0xFF among them: at once.
                uint64_t word = 0;
                if (end_ - p_ >= 8 &&
                    (std::memcpy(&word, p_, 8),
                        ((~word - 0x0101010101010101ull) & word & 0x8080808080808080ull) == 0)) {
                    const int bytes = (64 - bits) / 8;
                    acc |= __builtin_bswap64(word) >> bits;
                    bits += 8 * bytes;
                    p_ += bytes;
                    loaded_ += static_cast<size_t>(bytes);
                } else {
                    acc_ = acc, bits_ = bits;
                    Fill();
                    acc = acc_, bits = bits_;
                }
            }
            const uint16_t entry = ac.skip[acc >> (64 - kSkipBits)];
            int total = entry & kSkipLength;
            if (entry == 0) {
                // A code, or a code and its value, longer than the table's reach.
                const int rs = ac.Decode(static_cast<uint32_t>(acc >> 48), len);
                if (rs < 0) {
                    ok = false;
                    break;
                }
                const int run = rs >> 4;
                const int size = rs & 15;
                total = len + size;
                if (total > bits) {
                    ok = false;
                    break;
                }
                acc <<= total, bits -= total;
                if (size == 0) {
                    if (run != 15)
                        break;
                    k += 16;
                } else {
                    k += run + 1;
                    if (k > 64) {
                        ok = false;
                        break;
                    }
                }
                continue;
            }
            if (total > bits) {
                ok = false;
                break;
            }
            acc <<= total, bits -= total;
            if (entry & kSkipEnd)
                break;
            k += entry >> kSkipAdvanceShift & 31;
            if ((entry & kSkipChecked) && k > 64) {
                ok = false;
                break;
            }
        }
        acc_ = acc, bits_ = bits;
        return ok;
    }

private:
    void Fill()
    {
        // Eight bytes at once while none of them is 0xFF: the bytes beyond
        // the whole ones that fit are the next bytes' own bits, which the
        // next fill puts in the same place.
        while (bits_ <= 56 && end_ - p_ >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, p_, 8);
            if (((~word - 0x0101010101010101ull) & word & 0x8080808080808080ull) != 0)
                break; // a 0xFF byte among them
            const int bytes = (64 - bits_) / 8;
            acc_ |= __builtin_bswap64(word) >> bits_;
            bits_ += 8 * bytes;
            p_ += bytes;
            loaded_ += static_cast<size_t>(bytes);
        }
        while (bits_ <= 56 && !stopped_) {
            if (p_ >= end_) {
                stopped_ = true;
                break;
            }
            const uint8_t byte = *p_;
            if (byte == 0xFF) {
                if (end_ - p_ < 2 || p_[1] != 0) {
                    stopped_ = true;
                    break;
                }
                p_ += 2;
            } else {
                ++p_;
            }
            acc_ |= static_cast<uint64_t>(byte) << (56 - bits_);
            bits_ += 8;
            ++loaded_;
        }
    }

    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t acc_ = 0; // the next bits, first at the top
    int bits_ = 0;
    bool stopped_ = false;
    const uint8_t* segment_; // the current segment's first byte
    size_t loaded_ = 0; // data bytes of the current segment put into acc_
    // A byte of the current segment and the data bytes before it, so that
    // finding the next places costs one walk over the segment in all.
    const uint8_t* cursor_;
    size_t cursorBytes_ = 0;
};

// Bits into bytes, a zero byte stuffed after each 0xFF.
class BitWriter {
public:
    explicit BitWriter(ByteBuffer& out) : out_(out) {}

    void Put(uint32_t value, int n)
    {
        acc_ = (acc_ << n) | (value & ((1u << n) - 1));
        bits_ += n;
        while (bits_ >= 8) {
            bits_ -= 8;
            const auto byte = static_cast<uint8_t>(acc_ >> bits_);
            out_.push_back(byte);
            if (byte == 0xFF)
                out_.push_back(0);
        }
    }
    // The bits of stuffed source bytes from..end, as they are.
    void PutStuffed(const uint8_t* from, const uint8_t* end)
    {
        if (bits_ == 0) {
            out_.insert(out_.end(), from, end);
            return;
        }
        // Shifted: each byte's bits go across two of the output's.
        const int keep = bits_;
        uint32_t acc = static_cast<uint32_t>(acc_ & ((1u << keep) - 1));
        for (const uint8_t* p = from; p < end; ++p) {
            const uint8_t byte = *p;
            if (byte == 0xFF)
                ++p; // its stuffed zero
            acc = (acc << 8) | byte;
            const auto outByte = static_cast<uint8_t>(acc >> keep);
            out_.push_back(outByte);
            if (outByte == 0xFF)
                out_.push_back(0);
            acc &= (1u << keep) - 1;
        }
        acc_ = acc;
    }
    // The last byte filled with ones, then a marker.
    void EndSegment(uint8_t marker)
    {
        if (bits_ > 0)
            Put(0x7F, 8 - bits_);
        out_.push_back(0xFF);
        out_.push_back(marker);
    }

private:
    ByteBuffer& out_;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

int Magnitude(int value)
{
    int n = 0;
    for (int v = std::abs(value); v != 0; v >>= 1)
        ++n;
    return n;
}

int Extend(uint32_t bits, int n)
{
    return bits < (1u << (n - 1)) ? static_cast<int>(bits) - (1 << n) + 1 : static_cast<int>(bits);
}

struct Tables {
    HuffmanCoder dc;
    HuffmanCoder ac;
};

class Splicer {
public:
    Splicer(BitReader& in, BitWriter& out) : in_(in), out_(out) {}

    bool Symbol(const HuffmanCoder& coder, int& symbol, bool copy)
    {
        const uint32_t next = in_.Peek16();
        int len = 0;
        symbol = coder.Decode(next, len);
        if (symbol < 0 || !in_.Take(len))
            return false;
        if (copy)
            out_.Put(next >> (16 - len), len);
        return true;
    }

    // One block of the source: its bits copied when copy is set (the DC
    // difference coded anew against outPred when it differs from srcPred),
    // else only read past. Both predictions end at the block's DC.
    bool SourceBlock(const Tables& t, int& srcPred, int& outPred, bool copy, bool follow = false)
    {
        if (!copy) {
            if (!in_.SkipBlock(t.dc, t.ac, srcPred))
                return false;
            if (follow)
                outPred = srcPred;
            return true;
        }
        int s = 0;
        uint32_t bits = 0;
        const bool sameDc = copy && srcPred == outPred;
        if (!Symbol(t.dc, s, sameDc) || s > 11 || (s > 0 && !in_.Get(s, bits)))
            return false;
        srcPred += s > 0 ? Extend(bits, s) : 0;
        if (sameDc && s > 0)
            out_.Put(bits, s);
        else if (copy && !sameDc && !PutDc(t.dc, srcPred - outPred))
            return false;
        outPred = srcPred;
        for (int k = 1; k < 64;) {
            int rs = 0;
            if (!Symbol(t.ac, rs, copy))
                return false;
            const int r = rs >> 4;
            const int size = rs & 15;
            if (size == 0) {
                if (r != 15)
                    break;
                k += 16;
                continue;
            }
            k += r;
            if (k > 63 || !in_.Get(size, bits))
                return false;
            if (copy)
                out_.Put(bits, size);
            ++k;
        }
        return true;
    }

    // A block coded anew from its coefficients, as the library's encoder codes it.
    bool NewBlock(const Tables& t, const int16_t* block, int& outPred)
    {
        if (!PutDc(t.dc, block[0] - outPred))
            return false;
        outPred = block[0];
        int run = 0;
        for (int k = 1; k < 64; ++k) {
            const int v = block[kZigzag[k]];
            if (v == 0) {
                ++run;
                continue;
            }
            for (; run > 15; run -= 16) {
                if (!PutCode(t.ac, 0xF0))
                    return false;
            }
            const int n = Magnitude(v);
            if (n > 10 || !PutCode(t.ac, run << 4 | n))
                return false;
            out_.Put(static_cast<uint32_t>(v < 0 ? v - 1 : v), n);
            run = 0;
        }
        return run == 0 || PutCode(t.ac, 0x00);
    }

private:
    bool PutCode(const HuffmanCoder& coder, int symbol)
    {
        if (coder.length[symbol] == 0)
            return false;
        out_.Put(coder.code[symbol], coder.length[symbol]);
        return true;
    }
    bool PutDc(const HuffmanCoder& coder, int diff)
    {
        const int n = Magnitude(diff);
        if (n > 11 || !PutCode(coder, n))
            return false;
        if (n > 0)
            out_.Put(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), n);
        return true;
    }

    BitReader& in_;
    BitWriter& out_;
};

// The source's bytes up to the reader's place, and the bits of its byte there.
void CopyPrefix(const uint8_t* scan, const BitReader& in, ByteBuffer& out, BitWriter& writer)
{
    const uint8_t* whole = AfterBytes(in.SegmentStart(), in.BitsTaken() / 8);
    out.insert(out.end(), scan, whole);
    const int bits = static_cast<int>(in.BitsTaken() % 8);
    if (bits > 0)
        writer.Put(static_cast<uint32_t>(*whole >> (8 - bits)), bits);
}

bool BuildTables(const SpliceRequest& request, std::vector<Tables>& tables)
{
    const size_t count = request.components.size();
    if (count == 0 || count > 4)
        return false;
    tables.resize(count);
    for (size_t c = 0; c < count; ++c) {
        const SplicedComponent& comp = request.components[c];
        if (!comp.dc || !comp.ac || !tables[c].dc.Build(*comp.dc) || !tables[c].ac.Build(*comp.ac))
            return false;
    }
    return true;
}

// A reader that goes on from place; the predictions and the restarts passed
// are the place's.
BitReader ReaderAt(const SpliceRequest& request, const ScanPlace& place, std::array<int, 4>& srcPred)
{
    BitReader in(request.scan + place.byte, request.scanSize - place.byte);
    if (place.bit > 0)
        in.Take(place.bit);
    std::copy(place.dc, place.dc + 4, srcPred.begin());
    return in;
}

// Reads past one MCU of the source, the predictions following its blocks.
bool SkipMcu(const SpliceRequest& request, const std::vector<Tables>& tables, Splicer& splicer,
    std::array<int, 4>& srcPred, std::array<int, 4>& outPred, bool follow)
{
    for (size_t c = 0; c < tables.size(); ++c) {
        const SplicedComponent& comp = request.components[c];
        for (int b = comp.blocksDown * comp.blocksAcross; b > 0; --b) {
            if (!splicer.SourceBlock(tables[c], srcPred[c], outPred[c], false, follow))
                return false;
        }
    }
    return true;
}

// The source's bits from one place to a later one, as they are.
void CopyBits(const uint8_t* scan, const ScanPlace& from, const ScanPlace& to, BitWriter& writer)
{
    if (from.byte == to.byte) {
        if (to.bit > from.bit)
            writer.Put(static_cast<uint32_t>(scan[from.byte] >> (8 - to.bit)), to.bit - from.bit);
        return;
    }
    const uint8_t* p = scan + from.byte;
    if (from.bit > 0) {
        writer.Put(*p, 8 - from.bit);
        p += *p == 0xFF ? 2 : 1;
    }
    writer.PutStuffed(p, scan + to.byte);
    if (to.bit > 0)
        writer.Put(static_cast<uint32_t>(scan[to.byte] >> (8 - to.bit)), to.bit);
}

bool Splice(const SpliceRequest& request, ByteBuffer& out, const ScanIndex* index)
{
    std::vector<Tables> tables;
    if (!BuildTables(request, tables))
        return false;
    const size_t count = tables.size();
    std::array<int, 4> srcPred {};
    std::array<int, 4> outPred {};
    const int64_t interval = request.restartInterval;
    // Up to the first changed MCU the output is the source, byte for byte:
    // those MCUs are only read past, and their bytes copied at once.
    const bool none = request.left >= request.right || request.top >= request.bottom;
    const int64_t firstChanged = none ? int64_t {request.mcuRows} * request.mcuColumns
                                      : int64_t {request.top} * request.mcuColumns + request.left;
    const int64_t lastChanged = none ? -1 : int64_t {request.bottom - 1} * request.mcuColumns + request.right - 1;
    const bool indexed = index && index->rows.size() == static_cast<size_t>(request.mcuRows);
    int firstRow = 0;
    ScanPlace start;
    if (indexed && !none) {
        firstRow = request.top;
        start = index->rows[static_cast<size_t>(firstRow)];
    }
    if (indexed && none) {
        // Nothing changes: the source's scan as it is.
        const size_t end = index->end.byte + (index->end.bit > 0 ? 1 : 0);
        out.insert(out.end(), request.scan, request.scan + end);
        out.push_back(0xFF);
        out.push_back(0xD9);
        return true;
    }
    BitReader in = ReaderAt(request, start, srcPred);
    BitWriter writer(out);
    Splicer splicer(in, writer);
    outPred = srcPred;
    int64_t mcu = int64_t {firstRow} * request.mcuColumns;
    int restarts = start.restarts;
    int row = firstRow;
    int column = 0;
    // To the next MCU, or past untouched ones (see below) to the one given.
    const auto advance = [&] {
        ++mcu;
        if (++column == request.mcuColumns)
            column = 0, ++row;
    };
    for (; row < request.mcuRows; advance()) {
        {
            const bool before = mcu < firstChanged;
            if (mcu == firstChanged && mcu > 0)
                CopyPrefix(request.scan, in, out, writer);
            const bool atRestart = interval > 0 && mcu > 0 && mcu % interval == 0;
            if (atRestart) {
                const auto marker = static_cast<uint8_t>(0xD0 + (restarts++ & 7));
                if (!in.AtMarker(marker))
                    return false;
                if (!before)
                    writer.EndSegment(marker);
                srcPred.fill(0);
                outPred.fill(0);
                // Past the changed MCUs, the rest of the source goes as it is
                // from a restart marker on.
                if (indexed && mcu > lastChanged && !before) {
                    const uint8_t* from = in.SegmentStart();
                    const uint8_t* end = request.scan + index->end.byte + (index->end.bit > 0 ? 1 : 0);
                    out.insert(out.end(), from, end);
                    out.push_back(0xFF);
                    out.push_back(0xD9);
                    return true;
                }
            }
            if (before) {
                if (!SkipMcu(request, tables, splicer, srcPred, outPred, true))
                    return false;
                continue;
            }
            const bool changed =
                column >= request.left && column < request.right && row >= request.top && row < request.bottom;
            for (size_t c = 0; c < count; ++c) {
                const SplicedComponent& comp = request.components[c];
                for (int by = 0; by < comp.blocksDown; ++by) {
                    for (int bx = 0; bx < comp.blocksAcross; ++bx) {
                        if (!splicer.SourceBlock(tables[c], srcPred[c], outPred[c], !changed))
                            return false;
                        if (!changed)
                            continue;
                        const size_t partRow = static_cast<size_t>((row - request.top) * comp.blocksDown + by);
                        const int partColumn = (column - request.left) * comp.blocksAcross + bx;
                        if (!splicer.NewBlock(tables[c], comp.rows[partRow] + 64 * partColumn, outPred[c]))
                            return false;
                    }
                }
            }
            // Once an untouched MCU past the changed ones has its DC coded
            // again, every later code is the source's: without restart
            // markers, the rest of its bits are copied as they are.
            if (indexed && interval == 0 && !changed && mcu > lastChanged) {
                ScanPlace here;
                in.PlaceOf(request.scan, here);
                CopyBits(request.scan, here, index->end, writer);
                writer.EndSegment(0xD9);
                return true;
            }
            // Between changed MCUs too, after an untouched one the untouched
            // MCUs up to the next changed one are copied as they are: read
            // past, from the next row's place in the index when they reach
            // it.
            const bool rightOf = column >= request.right;
            const int nextRow = rightOf ? row + 1 : row;
            const int64_t nextChanged = int64_t {nextRow} * request.mcuColumns + request.left;
            if (indexed && interval == 0 && !changed && row >= request.top && nextRow < request.bottom &&
                (rightOf || column < request.left) && nextChanged > mcu + 1) {
                ScanPlace here;
                in.PlaceOf(request.scan, here);
                int skip = request.left - column - 1;
                if (rightOf) {
                    in = ReaderAt(request, index->rows[static_cast<size_t>(nextRow)], srcPred);
                    skip = request.left;
                }
                for (; skip > 0; --skip) {
                    if (!SkipMcu(request, tables, splicer, srcPred, outPred, true))
                        return false;
                }
                ScanPlace there;
                in.PlaceOf(request.scan, there);
                CopyBits(request.scan, here, there, writer);
                outPred = srcPred;
                // The loop's step then lands on the next changed MCU.
                mcu = nextChanged - 1;
                row = nextRow;
                column = request.left - 1;
                if (column < 0)
                    column = request.mcuColumns - 1, --row;
            }
        }
    }
    if (firstChanged == mcu && mcu > 0)
        CopyPrefix(request.scan, in, out, writer);
    if (!in.AtMarker(0xD9))
        return false;
    writer.EndSegment(0xD9);
    return true;
}

bool Index(const SpliceRequest& request, ScanIndex& index)
{
    std::vector<Tables> tables;
    if (!BuildTables(request, tables))
        return false;
    BitReader in(request.scan, request.scanSize);
    std::array<int, 4> srcPred {};
    const int64_t interval = request.restartInterval;
    index.rows.clear();
    index.rows.reserve(static_cast<size_t>(std::max(request.mcuRows, 0)));
    index.dc.assign(tables.size(), {});
    for (size_t c = 0; c < tables.size(); ++c) {
        const SplicedComponent& comp = request.components[c];
        index.dc[c].resize(static_cast<size_t>(request.mcuColumns) * static_cast<size_t>(comp.blocksAcross) *
            static_cast<size_t>(request.mcuRows) * static_cast<size_t>(comp.blocksDown));
    }
    int64_t mcu = 0;
    int restarts = 0;
    const auto placeHere = [&](ScanPlace& place) {
        in.PlaceOf(request.scan, place);
        place.restarts = restarts;
        std::copy(srcPred.begin(), srcPred.end(), place.dc);
    };
    for (int row = 0; row < request.mcuRows; ++row) {
        placeHere(index.rows.emplace_back());
        for (int column = 0; column < request.mcuColumns; ++column, ++mcu) {
            if (interval > 0 && mcu > 0 && mcu % interval == 0) {
                if (!in.AtMarker(static_cast<uint8_t>(0xD0 + (restarts++ & 7))))
                    return false;
                srcPred.fill(0);
            }
            for (size_t c = 0; c < tables.size(); ++c) {
                const SplicedComponent& comp = request.components[c];
                const size_t across = static_cast<size_t>(request.mcuColumns) * static_cast<size_t>(comp.blocksAcross);
                int16_t* dc = index.dc[c].data() + static_cast<size_t>(row * comp.blocksDown) * across +
                    static_cast<size_t>(column * comp.blocksAcross);
                for (int by = 0; by < comp.blocksDown; ++by, dc += across) {
                    for (int bx = 0; bx < comp.blocksAcross; ++bx) {
                        if (!in.SkipBlock(tables[c].dc, tables[c].ac, srcPred[c]))
                            return false;
                        dc[bx] = static_cast<int16_t>(srcPred[c]);
                    }
                }
            }
        }
    }
    placeHere(index.end);
    return in.AtMarker(0xD9);
}

// Reading the scan on several threads. Without restart markers, each chunk
// of the entropy-coded data is read from its first byte as if an MCU began
// there; Huffman codes fall into step within a few codes, so once the one
// true reading, coming from the chunk before, reaches a place where the
// chunk's reading believed an MCU to begin, the rest of that reading is the
// true one, its DC predictions off by what they were at the meeting. Where
// they never meet, the true reading reads on itself: the index is that of
// one reading in every case. Restart markers cut the scan into segments
// that start from known places and are read each on its own.

// The blocks of one MCU in the scan's order, and where the last block of
// each component lies among them.
struct McuShape {
    int blocks = 0;
    std::array<int, 4> lastOf {};
};

McuShape ShapeOf(const SpliceRequest& request)
{
    McuShape shape;
    for (size_t c = 0; c < request.components.size(); ++c) {
        const SplicedComponent& comp = request.components[c];
        shape.blocks += comp.blocksAcross * comp.blocksDown;
        shape.lastOf[c] = shape.blocks - 1;
    }
    return shape;
}

// Reads past one MCU at (row, column), each block's DC put into the index.
bool ReadMcu(const SpliceRequest& request, const std::vector<Tables>& tables, BitReader& in, int row, int column,
    std::array<int, 4>& pred, ScanIndex& index)
{
    for (size_t c = 0; c < tables.size(); ++c) {
        const SplicedComponent& comp = request.components[c];
        const size_t across = static_cast<size_t>(request.mcuColumns) * static_cast<size_t>(comp.blocksAcross);
        int16_t* dc = index.dc[c].data() + static_cast<size_t>(row) * static_cast<size_t>(comp.blocksDown) * across +
            static_cast<size_t>(column) * static_cast<size_t>(comp.blocksAcross);
        for (int by = 0; by < comp.blocksDown; ++by, dc += across) {
            for (int bx = 0; bx < comp.blocksAcross; ++bx) {
                if (!in.SkipBlock(tables[c].dc, tables[c].ac, pred[c]))
                    return false;
                dc[bx] = static_cast<int16_t>(pred[c]);
            }
        }
    }
    return true;
}

// The place of bit position at (a byte times 8 plus its bits taken).
ScanPlace PlaceAtBit(uint64_t at, int restarts, const std::array<int, 4>& pred)
{
    ScanPlace place;
    place.byte = static_cast<size_t>(at >> 3);
    place.bit = static_cast<int>(at & 7);
    place.restarts = restarts;
    std::copy(pred.begin(), pred.end(), place.dc);
    return place;
}

uint64_t BitOf(const ScanPlace& place) { return uint64_t {place.byte} * 8 + static_cast<uint64_t>(place.bit); }

// Threads started once for the passes of one indexing: Run(work) calls
// work(0) .. work(Size() - 1) at once, work(0) on the calling thread, and
// returns when all are done, throwing the first exception one threw. Where
// no thread can be had, the calling thread does all the work.
class Crew {
public:
    explicit Crew(int size) : size_(std::max(size, 1))
    {
        try {
            helpers_.reserve(static_cast<size_t>(size_ - 1));
            for (int i = 1; i < size_; ++i)
                helpers_.emplace_back([this, i] { Serve(i); });
        } catch (const std::system_error&) {
        }
    }
    ~Crew()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& helper : helpers_)
            helper.join();
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    int Size() const { return size_; }

    void Run(const std::function<void(int)>& work)
    {
        failures_.assign(static_cast<size_t>(size_), nullptr);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            work_ = &work;
            pending_ = static_cast<int>(helpers_.size());
            ++round_;
        }
        wake_.notify_all();
        Do(work, 0);
        // The parts no helper was started for.
        for (auto i = static_cast<int>(helpers_.size()) + 1; i < size_; ++i)
            Do(work, i);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        work_ = nullptr;
        lock.unlock();
        for (const std::exception_ptr& failure : failures_) {
            if (failure)
                std::rethrow_exception(failure);
        }
    }

private:
    void Do(const std::function<void(int)>& work, int i)
    {
        try {
            work(i);
        } catch (...) {
            failures_[static_cast<size_t>(i)] = std::current_exception();
        }
    }
    void Serve(int i)
    {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int)>* work = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return closing_ || round_ != seen; });
                if (round_ == seen)
                    return;
                seen = round_;
                work = work_;
            }
            Do(*work, i);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (--pending_ > 0)
                    continue;
            }
            done_.notify_one();
        }
    }

    const int size_;
    std::vector<std::thread> helpers_;
    std::vector<std::exception_ptr> failures_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* work_ = nullptr;
    uint64_t round_ = 0;
    int pending_ = 0;
    bool closing_ = false;
};

// The byte offsets that cut the scan into count chunks: never after a 0xFF,
// so that no chunk starts inside a stuffed pair or a marker. The first is 0;
// none repeats.
std::vector<size_t> ChunkStarts(const SpliceRequest& request, int count)
{
    std::vector<size_t> starts {0};
    for (int k = 1; k < count; ++k) {
        size_t at = request.scanSize / static_cast<size_t>(count) * static_cast<size_t>(k);
        if (at == 0)
            continue;
        while (at < request.scanSize && request.scan[at - 1] == 0xFF)
            ++at;
        if (at > starts.back() && at < request.scanSize)
            starts.push_back(at);
    }
    return starts;
}

// What one chunk's reading believed: the places where MCUs begin (bits, as
// BitOf), from the chunk's start to the first at or past the next chunk's,
// and the DC of each of their blocks. A reading that meets a code no table
// holds is out of step: it ends at the last place it believed, and a new one
// starts a bit past it. Each reading's predictions start from 0.
struct ChunkReading {
    size_t begin = 0;
    size_t limit = 0;
    std::vector<uint64_t> starts;
    std::vector<int32_t> dcs; // blocks of each place's MCU; none read at a reading's last
    std::vector<size_t> readings {0}; // where each reading's places start among starts

    // The prediction of component c before the MCU that starts at starts[i].
    int Prediction(size_t i, const McuShape& shape, size_t c) const
    {
        return std::binary_search(readings.begin(), readings.end(), i)
            ? 0
            : dcs[(i - 1) * static_cast<size_t>(shape.blocks) + static_cast<size_t>(shape.lastOf[c])];
    }
    // The last place of the reading that starts[i] belongs to.
    size_t LastOfReading(size_t i) const
    {
        const auto next = std::upper_bound(readings.begin(), readings.end(), i);
        return (next == readings.end() ? starts.size() : *next) - 1;
    }
};

void ReadChunk(const SpliceRequest& request, const std::vector<Tables>& tables, const McuShape& shape, int64_t mcus,
    ChunkReading& chunk)
{
    BitReader in(request.scan + chunk.begin, request.scanSize - chunk.begin);
    std::array<int, 4> pred {};
    const auto blocks = static_cast<size_t>(shape.blocks);
    const auto expected = static_cast<size_t>(static_cast<double>(mcus) *
        static_cast<double>(chunk.limit - chunk.begin) / static_cast<double>(request.scanSize));
    chunk.starts.reserve(expected + expected / 8 + 16);
    chunk.dcs.reserve(chunk.starts.capacity() * blocks);
    // Readings out of step may believe more MCUs than there are.
    const size_t most = 2 * static_cast<size_t>(mcus) + 16;
    ScanPlace place;
    for (;;) {
        in.PlaceOf(request.scan, place);
        chunk.starts.push_back(BitOf(place));
        if (place.byte >= chunk.limit || chunk.starts.size() > most)
            break;
        bool read = true;
        for (size_t c = 0; c < tables.size() && read; ++c) {
            const SplicedComponent& comp = request.components[c];
            for (int b = comp.blocksAcross * comp.blocksDown; b > 0 && read; --b) {
                read = in.SkipBlock(tables[c].dc, tables[c].ac, pred[c]);
                chunk.dcs.push_back(pred[c]);
            }
        }
        if (read)
            continue;
        chunk.dcs.resize(chunk.starts.size() * blocks);
        // At a marker or the data's end every reading stops, in step or not.
        if (in.Stopped())
            return;
        // A bit on, past a stuffed zero.
        uint64_t next = chunk.starts.back() + 1;
        if (next % 8 == 0 && request.scan[next / 8 - 1] == 0xFF)
            next += 8;
        if (next / 8 >= chunk.limit)
            return;
        chunk.readings.push_back(chunk.starts.size());
        in = BitReader(request.scan + next / 8, request.scanSize - next / 8);
        in.Take(static_cast<int>(next % 8));
        pred.fill(0);
    }
    chunk.dcs.resize(chunk.starts.size() * blocks);
}

// The MCUs from..to of a chunk's reading, which are the true ones from the
// MCU numbered mcu on, their predictions off by delta.
struct Adopted {
    const ChunkReading* chunk = nullptr;
    size_t from = 0;
    size_t to = 0;
    int64_t mcu = 0;
    std::array<int, 4> delta {};
};

void PutAdopted(const SpliceRequest& request, const McuShape& shape, const Adopted& part, ScanIndex& index)
{
    const ChunkReading& chunk = *part.chunk;
    const size_t count = request.components.size();
    const auto columns = static_cast<int64_t>(request.mcuColumns);
    for (size_t i = part.from; i < part.to; ++i) {
        const int64_t mcu = part.mcu + static_cast<int64_t>(i - part.from);
        const auto row = static_cast<size_t>(mcu / columns);
        const auto column = static_cast<size_t>(mcu % columns);
        if (column == 0) {
            std::array<int, 4> pred {};
            for (size_t c = 0; c < count; ++c) {
                pred[c] = (i == part.from ? chunk.Prediction(i, shape, c)
                                          : chunk.dcs[(i - 1) * static_cast<size_t>(shape.blocks) +
                                                static_cast<size_t>(shape.lastOf[c])]) +
                    part.delta[c];
            }
            index.rows[row] = PlaceAtBit(chunk.starts[i], 0, pred);
        }
        const int32_t* dcs = chunk.dcs.data() + i * static_cast<size_t>(shape.blocks);
        for (size_t c = 0; c < count; ++c) {
            const SplicedComponent& comp = request.components[c];
            const size_t across = static_cast<size_t>(request.mcuColumns) * static_cast<size_t>(comp.blocksAcross);
            int16_t* dc = index.dc[c].data() + row * static_cast<size_t>(comp.blocksDown) * across +
                column * static_cast<size_t>(comp.blocksAcross);
            for (int by = 0; by < comp.blocksDown; ++by, dc += across) {
                for (int bx = 0; bx < comp.blocksAcross; ++bx)
                    dc[bx] = static_cast<int16_t>(*dcs++ + part.delta[c]);
            }
        }
    }
}

// The true reading through the chunks' readings, taking over each one's
// MCUs from where it meets them.
bool JoinChunks(const SpliceRequest& request, const std::vector<Tables>& tables, const McuShape& shape,
    const std::vector<ChunkReading>& chunks, ScanIndex& index, std::vector<Adopted>& adopted)
{
    const int64_t mcus = int64_t {request.mcuRows} * request.mcuColumns;
    const size_t count = tables.size();
    BitReader in(request.scan, request.scanSize);
    std::array<int, 4> pred {};
    size_t k = 0;
    size_t at = 0;
    ScanPlace place;
    for (int64_t mcu = 0; mcu < mcus;) {
        in.PlaceOf(request.scan, place);
        const uint64_t here = BitOf(place);
        while (k + 1 < chunks.size() && uint64_t {chunks[k + 1].begin} * 8 <= here)
            ++k, at = 0;
        const std::vector<uint64_t>& starts = chunks[k].starts;
        while (at < starts.size() && starts[at] < here)
            ++at;
        const size_t last = at < starts.size() ? chunks[k].LastOfReading(at) : at;
        if (at < last && starts[at] == here) {
            Adopted part {&chunks[k], at, at + std::min<size_t>(last - at, static_cast<size_t>(mcus - mcu)), mcu, {}};
            for (size_t c = 0; c < count; ++c)
                part.delta[c] = pred[c] - chunks[k].Prediction(at, shape, c);
            for (size_t c = 0; c < count; ++c)
                pred[c] = chunks[k].Prediction(part.to, shape, c) + part.delta[c];
            mcu += static_cast<int64_t>(part.to - at);
            at = part.to;
            const ScanPlace next = PlaceAtBit(starts[at], 0, pred);
            in = BitReader(request.scan + next.byte, request.scanSize - next.byte);
            if (next.bit > 0)
                in.Take(next.bit);
            adopted.push_back(part);
            continue;
        }
        const int row = static_cast<int>(mcu / request.mcuColumns);
        const int column = static_cast<int>(mcu % request.mcuColumns);
        if (column == 0)
            index.rows[static_cast<size_t>(row)] = PlaceAtBit(here, 0, pred);
        if (!ReadMcu(request, tables, in, row, column, pred, index))
            return false;
        ++mcu;
    }
    in.PlaceOf(request.scan, place);
    index.end = PlaceAtBit(BitOf(place), 0, pred);
    return in.AtMarker(0xD9);
}

bool IndexInChunks(const SpliceRequest& request, const std::vector<Tables>& tables, const std::vector<size_t>& begins,
    ScanIndex& index)
{
    const McuShape shape = ShapeOf(request);
    const int64_t mcus = int64_t {request.mcuRows} * request.mcuColumns;
    std::vector<ChunkReading> chunks(begins.size());
    for (size_t k = 0; k < begins.size(); ++k) {
        chunks[k].begin = begins[k];
        chunks[k].limit = k + 1 < begins.size() ? begins[k + 1] : request.scanSize;
    }
    Crew crew(static_cast<int>(chunks.size()));
    crew.Run([&](int k) { ReadChunk(request, tables, shape, mcus, chunks[static_cast<size_t>(k)]); });
    std::vector<Adopted> adopted;
    if (!JoinChunks(request, tables, shape, chunks, index, adopted))
        return false;
    // Each thread puts in the MCUs of about as many chunks' readings.
    const auto threads = static_cast<size_t>(crew.Size());
    crew.Run([&](int t) {
        for (auto i = static_cast<size_t>(t); i < adopted.size(); i += threads)
            PutAdopted(request, shape, adopted[i], index);
    });
    return true;
}

// The places of the scan where its reading stops (a 0xFF not followed by a
// stuffed zero, or a last byte 0xFF) from begin to limit, the 0xFF's offsets.
void StopsOf(const SpliceRequest& request, size_t begin, size_t limit, std::vector<size_t>& stops)
{
    const uint8_t* p = request.scan + begin;
    const uint8_t* end = request.scan + limit;
    while (p < end) {
        const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
        if (!ff)
            return;
        const auto offset = static_cast<size_t>(ff - request.scan);
        if (offset + 1 == request.scanSize || ff[1] != 0)
            stops.push_back(offset);
        p = ff + 2;
    }
}

// Reads restart segments first..end, each from just past the marker before
// it; the place of an MCU row that starts a segment is that of the one
// before, ahead of its marker, as one reading gives it.
bool ReadSegments(const SpliceRequest& request, const std::vector<Tables>& tables,
    const std::vector<size_t>& segmentStarts, size_t first, size_t end, ScanIndex& index)
{
    const int64_t mcus = int64_t {request.mcuRows} * request.mcuColumns;
    const int64_t interval = request.restartInterval;
    const size_t segments = segmentStarts.size();
    const auto columns = static_cast<int64_t>(request.mcuColumns);
    ScanPlace place;
    for (size_t s = first; s < end; ++s) {
        const size_t start = segmentStarts[s];
        BitReader in(request.scan + start, request.scanSize - start);
        std::array<int, 4> pred {};
        const auto restarts = static_cast<int>(s);
        const int64_t firstMcu = static_cast<int64_t>(s) * interval;
        const int64_t endMcu = std::min(mcus, firstMcu + interval);
        for (int64_t mcu = firstMcu; mcu < endMcu; ++mcu) {
            const int row = static_cast<int>(mcu / columns);
            const int column = static_cast<int>(mcu % columns);
            if (column == 0 && (mcu > firstMcu || mcu == 0)) {
                in.PlaceOf(request.scan, place);
                index.rows[static_cast<size_t>(row)] = PlaceAtBit(BitOf(place), restarts, pred);
            }
            if (!ReadMcu(request, tables, in, row, column, pred, index))
                return false;
        }
        in.PlaceOf(request.scan, place);
        if (s + 1 == segments) {
            index.end = PlaceAtBit(BitOf(place), restarts, pred);
            return in.AtMarker(0xD9);
        }
        if (endMcu % columns == 0)
            index.rows[static_cast<size_t>(endMcu / columns)] = PlaceAtBit(BitOf(place), restarts, pred);
        if (!in.AtMarker(static_cast<uint8_t>(0xD0 + (restarts & 7))))
            return false;
    }
    return true;
}

// With restart markers: where every segment starts, found by the markers'
// places; false when they are not the markers one reading would meet in
// turn, which it would then fail at.
bool IndexSegments(const SpliceRequest& request, const std::vector<Tables>& tables, const std::vector<size_t>& begins,
    ScanIndex& index, bool& readAlone)
{
    const int64_t mcus = int64_t {request.mcuRows} * request.mcuColumns;
    const auto segments = static_cast<size_t>((mcus + request.restartInterval - 1) / request.restartInterval);
    std::vector<std::vector<size_t>> stops(begins.size());
    Crew crew(static_cast<int>(begins.size()));
    crew.Run([&](int k) {
        const auto i = static_cast<size_t>(k);
        StopsOf(request, begins[i], i + 1 < begins.size() ? begins[i + 1] : request.scanSize, stops[i]);
    });
    std::vector<size_t> segmentStarts {0};
    segmentStarts.reserve(segments);
    for (const std::vector<size_t>& some : stops) {
        for (size_t i = 0; i < some.size() && segmentStarts.size() < segments; ++i) {
            const size_t stop = some[i];
            const auto expected = static_cast<uint8_t>(0xD0 + ((segmentStarts.size() - 1) & 7));
            if (stop + 1 >= request.scanSize || request.scan[stop + 1] != expected)
                return false;
            segmentStarts.push_back(stop + 2);
        }
    }
    if (segmentStarts.size() < segments)
        return false;
    readAlone = true;
    const auto parts = static_cast<size_t>(crew.Size());
    std::vector<char> read(parts, 0);
    crew.Run([&](int t) {
        const size_t first = segments * static_cast<size_t>(t) / parts;
        const size_t end = segments * static_cast<size_t>(t + 1) / parts;
        read[static_cast<size_t>(t)] = ReadSegments(request, tables, segmentStarts, first, end, index) ? 1 : 0;
    });
    return std::all_of(read.begin(), read.end(), [](char ok) { return ok != 0; });
}

bool IndexInParallel(const SpliceRequest& request, ScanIndex& index, int chunks)
{
    std::vector<Tables> tables;
    if (!BuildTables(request, tables))
        return false;
    const std::vector<size_t> begins = ChunkStarts(request, chunks);
    if (begins.size() < 2 || request.mcuRows <= 0 || request.mcuColumns <= 0)
        return Index(request, index);
    index.rows.assign(static_cast<size_t>(request.mcuRows), {});
    index.end = {};
    index.dc.assign(tables.size(), {});
    for (size_t c = 0; c < tables.size(); ++c) {
        const SplicedComponent& comp = request.components[c];
        index.dc[c].resize(static_cast<size_t>(request.mcuColumns) * static_cast<size_t>(comp.blocksAcross) *
            static_cast<size_t>(request.mcuRows) * static_cast<size_t>(comp.blocksDown));
    }
    if (request.restartInterval <= 0)
        return IndexInChunks(request, tables, begins, index);
    bool readAlone = false;
    if (IndexSegments(request, tables, begins, index, readAlone))
        return true;
    // Markers out of place: one reading finds where it fails.
    return !readAlone && Index(request, index);
}

bool Cut(const SpliceRequest& request, const ScanIndex& index, ByteBuffer& out)
{
    std::vector<Tables> tables;
    if (!BuildTables(request, tables) || index.rows.size() != static_cast<size_t>(request.mcuRows) ||
        request.left < 0 || request.top < 0 || request.right > request.mcuColumns || request.bottom > request.mcuRows ||
        request.left >= request.right || request.top >= request.bottom)
        return false;
    const size_t count = tables.size();
    BitWriter writer(out);
    std::array<int, 4> outPred {};
    const int64_t interval = request.restartInterval;
    for (int row = request.top; row < request.bottom; ++row) {
        // Each row from its own place: the MCUs right of the rectangle are not read.
        const ScanPlace& place = index.rows[static_cast<size_t>(row)];
        std::array<int, 4> srcPred {};
        BitReader in = ReaderAt(request, place, srcPred);
        Splicer splicer(in, writer);
        int restarts = place.restarts;
        int64_t mcu = int64_t {row} * request.mcuColumns;
        for (int column = 0; column < request.right; ++column, ++mcu) {
            if (interval > 0 && mcu > 0 && mcu % interval == 0) {
                if (!in.AtMarker(static_cast<uint8_t>(0xD0 + (restarts++ & 7))))
                    return false;
                srcPred.fill(0);
            }
            const bool copy = column >= request.left;
            for (size_t c = 0; c < count; ++c) {
                const SplicedComponent& comp = request.components[c];
                for (int b = comp.blocksDown * comp.blocksAcross; b > 0; --b) {
                    if (!splicer.SourceBlock(tables[c], srcPred[c], outPred[c], copy))
                        return false;
                }
            }
        }
    }
    writer.EndSegment(0xD9);
    return true;
}

} // namespace

bool IndexScan(const SpliceRequest& request, ScanIndex& index, int chunks)
{
    if (chunks > 1 ? IndexInParallel(request, index, chunks) : Index(request, index))
        return true;
    index = {};
    return false;
}

bool CutScan(const SpliceRequest& request, const ScanIndex& index, ByteBuffer& out)
{
    const size_t start = out.size();
    if (!Cut(request, index, out)) {
        out.resize(start);
        return false;
    }
    return true;
}

bool SpliceScan(const SpliceRequest& request, ByteBuffer& out, const ScanIndex* index)
{
    const size_t start = out.size();
    // The output is about the source's size: one allocation, no copies as it grows.
    out.reserve(start + request.scanSize + request.scanSize / 16 + 64);
    if (!Splice(request, out, index)) {
        out.resize(start);
        return false;
    }
    return true;
}

} // namespace vellumark
