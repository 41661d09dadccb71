/*
 * Resizes pictures, either by copying the nearest source pixel or by weighted interpolation. For
 * interpolation the picture is first brought into a form whose bytes can be averaged, and weights
 * are worked out once per target column and once per target row. Each source row is resampled
 * across into floats and kept in a small cache, from which the target rows are summed downwards.
 * Resample checks the size first, and the helpers unwrap their new pictures without a further
 * check on the strength of that.
 */
#include "platform/image/Resample.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"

namespace image {

namespace {

// Which source samples make one target sample, and how much each weighs.
struct Contribution {
    // The source index that weights[0] belongs to; the other weights follow for consecutive
    // samples.
    std::int32_t first = 0;
    std::vector<float> weights;
};

double Triangle(double t) {
    t = std::fabs(t);
    return t < 1 ? 1 - t : 0;
}

double CatmullRom(double t) {
    t = std::fabs(t);
    // At t = 0.5 this gives 0.5625, and the outer branch gives -0.0625 at t = 1.5. Halfway between
    // samples the four weights therefore sum to 1, but the negative ones can push a result outside
    // 0..255.
    if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
    if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
    return 0;
}

// The filter is stretched by the shrink factor, so that shrinking averages every source pixel
// instead of skipping most of them.
std::vector<Contribution> Contributions(std::int32_t sourceSize, std::int32_t targetSize, ResampleFilter filter) {
    const double scale = static_cast<double>(sourceSize) / targetSize;
    // Never below 1: when enlarging, the filter keeps its natural width and interpolates between
    // neighbours.
    const double stretch = std::max(1.0, scale);
    const double radius = (filter == ResampleFilter::Bicubic ? 2.0 : 1.0) * stretch;
    std::vector<Contribution> result(static_cast<std::size_t>(targetSize));
    for (std::int32_t i = 0; i < targetSize; ++i) {
        // Maps the middle of the target sample to source coordinates in which whole numbers are
        // sample centres. Enlarging 2 to 4, target 1 lies at 1.5 * 0.5 - 0.5 = 0.25, so the
        // bilinear weights are 0.75 for sample 0 and 0.25 for sample 1.
        const double centre = (i + 0.5) * scale - 0.5;
        const auto first = static_cast<std::int32_t>(std::ceil(centre - radius));
        const auto last = static_cast<std::int32_t>(std::floor(centre + radius));
        Contribution& c = result[static_cast<std::size_t>(i)];
        c.first = std::clamp(first, 0, sourceSize - 1);
        std::int32_t lastInside = std::clamp(last, 0, sourceSize - 1);
        // Sized for the samples inside the picture only. Shrinking 8 to 2 with the bilinear
        // filter, target 0 spans -2..5 but stores six weights, for 0..5.
        c.weights.assign(static_cast<std::size_t>(lastInside - c.first + 1), 0.0f);
        double total = 0;
        for (std::int32_t s = first; s <= last; ++s) {
            const double t = (s - centre) / stretch;
            const double w = filter == ResampleFilter::Bicubic ? CatmullRom(t) : Triangle(t);
            // Samples past an edge repeat the edge pixel.
            const std::int32_t at = std::clamp(s, 0, sourceSize - 1);
            // Added, not assigned, since several positions can fall on one edge sample. In the 8
            // to 2 case sample 0 collects 0.125 + 0.375 + 0.625 = 1.125, which after division by
            // the total of 4 becomes 0.28125.
            c.weights[static_cast<std::size_t>(at - c.first)] += static_cast<float>(w);
            total += w;
        }
        // Scaling the weights to a sum of 1 keeps an evenly coloured area at its colour.
        if (total != 0)
            for (float& w : c.weights) w = static_cast<float>(w / total);
    }
    return result;
}

// One source row resampled across into floats, channel after channel of each target pixel.
template <int Channels>
void ResampleAcross(const std::uint8_t* line, const std::vector<Contribution>& across, float* out) {
    for (const Contribution& c : across) {
        float sum[Channels] = {};
        const std::uint8_t* p = line + static_cast<std::size_t>(c.first) * Channels;
        for (const float w : c.weights) {
            for (int ch = 0; ch < Channels; ++ch) sum[ch] += w * p[ch];
            p += Channels;
        }
        for (int ch = 0; ch < Channels; ++ch) *out++ = sum[ch];
    }
}

// Source rows resampled across, kept while the target rows still need them.
class RowCache {
public:
    // The source and the column weights are held by reference and must outlive the cache. A line
    // number of -1 marks a slot that has not been filled.
    RowCache(const Image& source, const std::vector<Contribution>& across, int channels, std::size_t capacity)
        : source_(source), across_(across), channels_(channels),
          rows_(capacity, std::vector<float>(across.size() * static_cast<std::size_t>(channels))),
          lines_(capacity, -1) {}

    const std::vector<float>& row(std::int32_t y) {
        // Rows that are a multiple of the capacity apart share a slot: with 5 slots, row 5
        // replaces row 0. The returned reference holds that row's values only until the slot is
        // refilled.
        const std::size_t slot = static_cast<std::size_t>(y) % rows_.size();
        if (lines_[slot] != y) {
            fill(y, rows_[slot].data());
            lines_[slot] = y;
        }
        return rows_[slot];
    }

private:
    void fill(std::int32_t y, float* out) const {
        const std::uint8_t* line = source_.row(y);
        switch (channels_) {
        case 1:
            ResampleAcross<1>(line, across_, out);
            break;
        case 3:
            ResampleAcross<3>(line, across_, out);
            break;
        default:
            ResampleAcross<4>(line, across_, out);
            break;
        }
    }

    const Image& source_;
    const std::vector<Contribution>& across_;
    int channels_;
    std::vector<std::vector<float>> rows_;
    std::vector<std::int32_t> lines_;
};

Image NearestResample(const Image& source, std::int32_t width, std::int32_t height) {
    Image out = Image::Create(width, height, source.bitsPerPixel(), source.palette()).value();
    std::vector<std::int32_t> columns(static_cast<std::size_t>(width));
    // The column map is the same for each row, so it is computed once. The product is taken in 64
    // bits; for 10 source columns and 4 target columns, x = 3 takes 30 / 4 = 7.
    for (std::int32_t x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(std::int64_t{x} * source.width() / width);
    const int bytes = source.bitsPerPixel() / 8;
    for (std::int32_t y = 0; y < height; ++y) {
        const auto sy = static_cast<std::int32_t>(std::int64_t{y} * source.height() / height);
        if (source.hasPalette()) {
            // Indexes are copied rather than colours, so no palette search is needed and the
            // entries keep their alpha.
            for (std::int32_t x = 0; x < width; ++x)
                out.setIndexAt(x, y, source.indexAt(columns[static_cast<std::size_t>(x)], sy));
            continue;
        }
        const std::uint8_t* from = source.row(sy);
        std::uint8_t* to = out.row(y);
        for (std::int32_t x = 0; x < width; ++x)
            std::copy_n(from + static_cast<std::size_t>(columns[static_cast<std::size_t>(x)]) * bytes, bytes,
                        to + static_cast<std::size_t>(x) * bytes);
    }
    return out;
}

// Whether the interpolating filters can work on the picture as it is: 8-bit grey levels, 24 bits,
// or 32 bits with alpha.
bool IsWorkingForm(const Image& picture) {
    // A single transparent colour does not survive blending with its neighbours, so transparency
    // has to be in an alpha channel before the filters run.
    if (picture.hasTransparency())
        return picture.bitsPerPixel() == 32 && picture.hasAlpha() && !picture.transparentColour();
    // The filters average stored bytes, so an 8-bit index must itself be the grey level; a grey
    // palette in another order does not qualify.
    return picture.bitsPerPixel() == 24 || (picture.bitsPerPixel() == 8 && picture.palette() == GreyPalette(256));
}

Image WorkingForm(const Image& picture) {
    if (picture.isGrey() && !picture.hasTransparency()) return ToGreyLevels(picture);
    return ConvertBitDepth(picture, picture.hasTransparency() ? 32 : 24).value();
}

Image InterpolatingResample(const Image& picture, std::int32_t width, std::int32_t height, ResampleFilter filter) {
    Image converted;
    if (!IsWorkingForm(picture)) converted = WorkingForm(picture);
    // A picture already in working form is used in place, without a copy; a null `converted` is
    // the sign for that.
    const Image& source = converted.isNull() ? picture : converted;
    const int channels = source.bitsPerPixel() / 8;
    Image out = Image::Create(width, height, source.bitsPerPixel(), source.palette()).value();
    out.setHasAlpha(source.hasAlpha());
    const auto across = Contributions(source.width(), width, filter);
    const auto down = Contributions(source.height(), height, filter);
    std::size_t capacity = 1;
    // The slots must at least cover the largest number of source rows one target row needs, or
    // those rows would evict each other. As the target rows go down, their source ranges move down
    // too, so rows shared with the previous target row are still there.
    for (const auto& c : down) capacity = std::max(capacity, c.weights.size() + 1);
    RowCache cache(source, across, channels, capacity);
    std::vector<float> sum(static_cast<std::size_t>(width) * channels);
    for (std::int32_t y = 0; y < height; ++y) {
        const Contribution& c = down[static_cast<std::size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t k = 0; k < c.weights.size(); ++k) {
            const float* line = cache.row(c.first + static_cast<std::int32_t>(k)).data();
            const float w = c.weights[k];
            for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += w * line[i];
        }
        std::uint8_t* to = out.row(y);
        for (std::size_t i = 0; i < sum.size(); ++i)
            to[i] = static_cast<std::uint8_t>(std::clamp(sum[i] + 0.5f, 0.0f, 255.0f));
    }
    return out;
}

}  // namespace

Result<Image> Resample(const Image& picture, std::int32_t width, std::int32_t height, ResampleFilter filter) {
    if (picture.isNull()) return MakeError(ErrorKind::InvalidArgument, "there is no picture to resample");
    if (width < 1 || height < 1 || std::int64_t{width} * height > kMaxPixels)
        return MakeError(ErrorKind::InvalidArgument,
                         "cannot resample to " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    Image out = filter == ResampleFilter::Nearest ? NearestResample(picture, width, height)
                                                  : InterpolatingResample(picture, width, height, filter);
    // Nearest copies pixels unchanged, so a single transparent colour still matches them. The
    // interpolating path sets its own alpha flag and must not get that colour back.
    if (filter == ResampleFilter::Nearest) out.copyAttributesFrom(picture);
    // Has to follow copyAttributesFrom, which would overwrite it with the old resolution. 3000
    // pixels at 300 dpi reduced to 1500 get 150 dpi, 10 inches either way.
    out.setResolution(picture.dpiX() * width / picture.width(), picture.dpiY() * height / picture.height());
    return out;
}

}  // namespace image
