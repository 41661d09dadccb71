/*
 * Changes a picture's depth and cuts down its colours, trying exact routes before lossy ones.
 * ConvertBitDepth sends depths above 8 to a pixel-by-pixel colour copy; for a palette depth it
 * first tries copying indices, then a palette of the exact colours, and only then thresholds or
 * calls ReduceColours. ReduceColours makes the same exact attempt before it runs MedianCut, whose
 * constructor gathers a histogram and whose Reduce picks the palette and maps the pixels. On the
 * way to a new palette alpha is cut at 128: below it a pixel counts as fully transparent,
 * otherwise as opaque.
 */
#include "platform/image/Convert.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/image/Dither.h"

namespace image {

namespace {

// ConvertBitDepth splits this set at 8: the depths up to 8 are handled as palette depths, 24 and
// 32 as direct colour.
bool IsDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// Counts above 256 are not caught here; the callers limit the palette first. 17 colours already
// need 8 bits.
int PaletteDepthFor(std::size_t colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }

// A colour as a key: fully transparent colours are all the same colour.
std::uint32_t ColourKey(Colour c) {
    // Key 0 cannot clash with an opaque colour, because those carry 0xFF in the top byte: opaque
    // black is 0xFF000000.
    if (c.alpha < 128) return 0;
    return 0xFF000000u | (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// Undoes ColourKey, lowest byte first: blue, green, red, alpha. Key 0 comes back as black with
// alpha 0.
Colour ColourOfKey(std::uint32_t key) {
    return Colour{static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
                  static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
}

// The pixel's colour with the picture's transparency folded into alpha.
Colour EffectiveColour(const Image& picture, std::int32_t x, std::int32_t y) {
    Colour c = picture.pixelAt(x, y);
    // Without the alpha flag the fourth byte of a 32-bit pixel carries no meaning, so it must not
    // make the pixel transparent.
    if (!picture.hasAlpha() && picture.bitsPerPixel() == 32) c.alpha = 255;
    if (const auto& t = picture.transparentColour();
        t && !picture.hasPalette() && c.red == t->red && c.green == t->green && c.blue == t->blue)
        c.alpha = 0;
    return c;
}

// A new picture of the same size with the attributes of the source.
Image BlankLike(const Image& picture, int bits, std::vector<Colour> palette = {}) {
    Image out = Image::Create(picture.width(), picture.height(), bits, std::move(palette)).value();
    out.setResolution(picture.dpiX(), picture.dpiY());
    return out;
}

// At 24 bits the alpha is used up by laying the colour over the background; at 32 bits it is
// stored with the pixel and the background plays no part.
Image ToDirectColour(const Image& picture, int bits, Colour background) {
    Image out = BlankLike(picture, bits);
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const Colour c = EffectiveColour(picture, x, y);
            out.setPixelAt(x, y, bits == 24 ? CompositeOver(c, background) : c);
        }
    if (bits == 32) out.setHasAlpha(picture.hasTransparency());
    return out;
}

// The exact colours of the picture in first-seen order, or nothing when there are more than
// the limit.
std::optional<std::vector<std::uint32_t>> ExactColours(const Image& picture, std::size_t limit) {
    std::unordered_map<std::uint32_t, std::size_t> seen;
    std::vector<std::uint32_t> colours;
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const std::uint32_t key = ColourKey(EffectiveColour(picture, x, y));
            // The insertion succeeds only for a key not met before, so each colour enters the list
            // once, at its first pixel.
            if (seen.emplace(key, colours.size()).second) {
                colours.push_back(key);
                // Stops at the first colour too many: with a limit of 16, the 17th distinct colour
                // ends the scan without reading the rest.
                if (colours.size() > limit) return std::nullopt;
            }
        }
    return colours;
}

// The colours must come from ExactColours on the same picture, since a key missing from the map
// would silently read as index 0. Entry i is the i-th colour seen, so in a 1-bit result entry 0 is
// whichever colour came first, not necessarily black. Indices are bytes, hence at most 256
// colours.
Image WithExactPalette(const Image& picture, const std::vector<std::uint32_t>& colours, int bits) {
    std::vector<Colour> palette;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        palette.push_back(ColourOfKey(colours[i]));
        indexOf[colours[i]] = static_cast<std::uint8_t>(i);
    }
    Image out = BlankLike(picture, bits, std::move(palette));
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x)
            out.setIndexAt(x, y, indexOf[ColourKey(EffectiveColour(picture, x, y))]);
    return out;
}

// Indices copied into a deeper palette depth.
Image WidenPalette(const Image& picture, int bits) {
    // The target must not be shallower than the source, because the indices are copied without a
    // range check.
    if (picture.bitsPerPixel() == bits) return picture;
    Image out = BlankLike(picture, bits, picture.palette());
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x) out.setIndexAt(x, y, picture.indexAt(x, y));
    return out;
}

// Median cut over a histogram of 5-bit-per-channel colours.
class MedianCut {
public:
    explicit MedianCut(const Image& picture) : picture_(picture) {
        for (std::int32_t y = 0; y < picture.height(); ++y)
            for (std::int32_t x = 0; x < picture.width(); ++x) {
                const Colour c = EffectiveColour(picture, x, y);
                if (c.alpha < 128) {
                    hasTransparent_ = true;
                    continue;
                }
                Bin& bin = bins_[BinOf(c)];
                // The sums take the full 8-bit values, so a palette colour averaged from them is
                // finer than the 5-bit grid of the bins.
                ++bin.count;
                bin.red += c.red;
                bin.green += c.green;
                bin.blue += c.blue;
            }
    }

    Image Reduce(int maxColours) {
        // One of the allowed entries is set aside for transparency: 16 colours with transparent
        // pixels leave 15 for the opaque ones.
        const int opaqueColours = maxColours - (hasTransparent_ ? 1 : 0);
        std::vector<Colour> palette = ChoosePalette(std::max(1, opaqueColours));
        if (hasTransparent_) palette.push_back(Colour::Rgb(255, 255, 255, 0));
        std::array<std::int16_t, 32768> lookup;
        // -1 marks a bin whose nearest entry has not been looked up yet.
        lookup.fill(-1);
        Image out = BlankLike(picture_, PaletteDepthFor(palette.size()), palette);
        const auto transparentIndex = static_cast<std::uint8_t>(palette.size() - 1);
        // The search list leaves out the transparent entry, which is stored last as white with
        // alpha 0; otherwise an opaque white pixel could be matched to it and vanish.
        const std::vector<Colour> opaque(palette.begin(), palette.end() - (hasTransparent_ ? 1 : 0));
        for (std::int32_t y = 0; y < picture_.height(); ++y)
            for (std::int32_t x = 0; x < picture_.width(); ++x) {
                const Colour c = EffectiveColour(picture_, x, y);
                if (c.alpha < 128) {
                    out.setIndexAt(x, y, transparentIndex);
                    continue;
                }
                std::int16_t& index = lookup[BinOf(c)];
                // The search runs once per bin: the first pixel met in a bin decides the entry for
                // every later pixel of that bin.
                if (index < 0) index = static_cast<std::int16_t>(NearestPaletteIndex(opaque, c));
                out.setIndexAt(x, y, static_cast<std::uint8_t>(index));
            }
        return out;
    }

private:
    struct Bin {
        std::uint64_t count = 0, red = 0, green = 0, blue = 0;
    };
    struct Box {
        std::array<int, 3> low{0, 0, 0}, high{31, 31, 31};  // inclusive, per channel r, g, b
        std::uint64_t count = 0;
    };

    static std::size_t BinOf(Colour c) {
        // Drops the low three bits of each channel and packs the rest into 15 bits: (200, 100, 50)
        // gives 25, 12 and 6, so bin 25 * 1024 + 12 * 32 + 6 = 25990.
        return (std::size_t{c.red} >> 3 << 10) | (std::size_t{c.green} >> 3 << 5) | (c.blue >> 3);
    }
    static std::size_t BinAt(const std::array<int, 3>& rgb) {
        return (static_cast<std::size_t>(rgb[0]) << 10) | (static_cast<std::size_t>(rgb[1]) << 5) |
               static_cast<std::size_t>(rgb[2]);
    }

    template <typename Visit>
    void ForEachBin(const Box& box, Visit visit) const {
        std::array<int, 3> p{};
        for (p[0] = box.low[0]; p[0] <= box.high[0]; ++p[0])
            for (p[1] = box.low[1]; p[1] <= box.high[1]; ++p[1])
                for (p[2] = box.low[2]; p[2] <= box.high[2]; ++p[2])
                    if (bins_[BinAt(p)].count) visit(p, bins_[BinAt(p)]);
    }

    // Shrinks the box to the bins it holds and counts its pixels.
    void Fit(Box& box) const {
        // Starts inside out, so that the first occupied bin sets both ends. A box without pixels
        // stays that way, with count 0, and ForEachBin then visits nothing in it.
        Box fitted{{31, 31, 31}, {0, 0, 0}, 0};
        ForEachBin(box, [&](const std::array<int, 3>& p, const Bin& bin) {
            for (int c = 0; c < 3; ++c) {
                fitted.low[c] = std::min(fitted.low[c], p[c]);
                fitted.high[c] = std::max(fitted.high[c], p[c]);
            }
            fitted.count += bin.count;
        });
        box = fitted;
    }

    // Splits at the median of the widest channel; false when the box is one bin.
    bool Split(Box& box, Box& upper) const {
        // On equal widths the earlier channel wins, in the order red, green, blue.
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (box.high[c] - box.low[c] > box.high[axis] - box.low[axis]) axis = c;
        if (box.high[axis] == box.low[axis]) return false;
        std::array<std::uint64_t, 32> slab{};
        ForEachBin(box, [&](const std::array<int, 3>& p, const Bin& bin) { slab[p[axis]] += bin.count; });
        std::uint64_t below = 0;
        // The cut slab goes to the lower half. Stopping at high - 1 leaves the top slab for the
        // upper half, and as a fitted box has pixels in its end slabs, neither half is empty.
        // Slabs 4 to 7 holding 10, 5, 3 and 2 of 20 pixels are cut at 4, where 10 * 2 reaches 20.
        int cut = box.low[axis];
        for (; cut < box.high[axis] - 1; ++cut) {
            below += slab[cut];
            if (below * 2 >= box.count) break;
        }
        upper = box;
        box.high[axis] = cut;
        upper.low[axis] = cut + 1;
        Fit(box);
        Fit(upper);
        return true;
    }

    std::vector<Colour> ChoosePalette(int colours) const {
        // The first box spans the whole colour cube until Fit shrinks it.
        std::vector<Box> boxes(1);
        Fit(boxes[0]);
        while (static_cast<int>(boxes.size()) < colours) {
            std::vector<std::size_t> order(boxes.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return boxes[a].count > boxes[b].count; });
            bool split = false;
            // Tries the fullest box first and goes on to the next when it is a single bin. The
            // loop ends after one split because the order no longer matches the changed counts.
            for (std::size_t i : order) {
                Box upper;
                if (boxes[i].count && Split(boxes[i], upper)) {
                    boxes.push_back(upper);
                    split = true;
                    break;
                }
            }
            // Each box with pixels is down to one bin, so the palette ends up smaller than asked
            // for.
            if (!split) break;
        }
        std::vector<Colour> palette;
        for (const Box& box : boxes) {
            Bin sum;
            ForEachBin(box, [&](const std::array<int, 3>&, const Bin& bin) {
                sum.count += bin.count;
                sum.red += bin.red;
                sum.green += bin.green;
                sum.blue += bin.blue;
            });
            if (!sum.count) continue;
            palette.push_back(Colour::Rgb(static_cast<std::uint8_t>(sum.red / sum.count),
                                          static_cast<std::uint8_t>(sum.green / sum.count),
                                          static_cast<std::uint8_t>(sum.blue / sum.count)));
        }
        // With no opaque pixel there is nothing to average; black keeps the palette from being
        // empty, which the nearest-colour search depends on.
        if (palette.empty()) palette.push_back(Colour::Rgb(0, 0, 0));
        return palette;
    }

    // Held by reference, so the picture has to outlive this object; Reduce reads its pixels a
    // second time.
    const Image& picture_;
    std::vector<Bin> bins_ = std::vector<Bin>(32768);
    bool hasTransparent_ = false;
};

}  // namespace

Result<Image> ReduceColours(const Image& picture, int maxColours) {
    if (maxColours < 2 || maxColours > 256)
        return MakeError(ErrorKind::InvalidArgument, "a palette holds 2 to 256 colours");
    if (picture.isNull()) return MakeError(ErrorKind::InvalidArgument, "there is no picture to reduce");
    if (auto exact = ExactColours(picture, static_cast<std::size_t>(maxColours)))
        return WithExactPalette(picture, *exact, PaletteDepthFor(exact->size()));
    return MedianCut(picture).Reduce(maxColours);
}

Result<Image> ConvertBitDepth(const Image& picture, int bitsPerPixel, Colour background) {
    if (!IsDepth(bitsPerPixel))
        return MakeError(ErrorKind::InvalidArgument,
                         std::to_string(bitsPerPixel) + " bits per pixel is not a supported depth");
    // A null picture passes through as it is, but only after the depth has been checked.
    if (picture.isNull()) return picture;
    if (bitsPerPixel > 8) {
        // A 24-bit picture with a transparent colour is not returned as it stands, since its
        // transparent pixels still have to be laid over the background.
        if (picture.bitsPerPixel() == bitsPerPixel && (bitsPerPixel == 32 || !picture.hasTransparency()))
            return picture;
        return ToDirectColour(picture, bitsPerPixel, background);
    }
    if (picture.hasPalette() && picture.bitsPerPixel() <= bitsPerPixel) return WidenPalette(picture, bitsPerPixel);
    const std::size_t limit = std::size_t{1} << bitsPerPixel;
    // Counts the colours in use, not the palette entries: an 8-bit picture with 256 entries of
    // which 10 distinct colours occur fits 4 bits exactly.
    if (auto exact = ExactColours(picture, limit)) return WithExactPalette(picture, *exact, bitsPerPixel);
    if (bitsPerPixel == 1) return Threshold(picture, 128);
    auto reduced = ReduceColours(picture, static_cast<int>(limit));
    if (!reduced) return reduced;
    // ReduceColours picks the smallest depth for its palette, which can be below the one asked
    // for: 17 close colours sharing one bin shrink to a single entry at 1 bit.
    return WidenPalette(*reduced, bitsPerPixel);
}

}  // namespace image
