/*
 * Load parses the header once and builds a map from shape number to index position. An outline
 * request then looks up the entry, reopens the file at its offset, runs the bytes through the
 * shape interpreter and scales the strokes by the normalising divisor; the curve overload converts
 * that result. Requests depend on the path, header and map left by the last Load, so the file must
 * stay readable at that path.
 */
#include "commands/draw/shx/ShxFontFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "commands/draw/shx/ShxOutlineCurves.h"

namespace kestrix {

bool ShxFontFile::Load(const std::filesystem::path& path) {
    path_ = path;
    header_ = {};
    entryByNumber_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    header_ = ReadShxFontHeader(in);
    entryByNumber_.reserve(header_.index.size());
    // try_emplace keeps the existing value, so of several entries with one number the first in
    // file order wins.
    for (std::size_t i = 0; i < header_.index.size(); ++i) entryByNumber_.try_emplace(header_.index[i].number, i);
    return true;
}

int ShxFontFile::GetFileKind(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    switch (ReadShxSignature(in)) {
    case ShxFontKind::Shapes:
    case ShxFontKind::Unifont:
        return 0;
    case ShxFontKind::BigFont:
        return 1;
    case ShxFontKind::None:
        break;
    }
    return -1;
}

const ShxIndexEntry* ShxFontFile::FindEntry(uint32_t shapeNumber) const {
    const auto found = entryByNumber_.find(shapeNumber);
    return found == entryByNumber_.end() ? nullptr : &header_.index[found->second];
}

std::optional<ShxDefinition> ShxFontFile::ReadDefinition(uint32_t shapeNumber) const {
    const ShxIndexEntry* entry = FindEntry(shapeNumber);
    if (!entry) return std::nullopt;
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff fileSize = in.tellg();
    if (fileSize < 0 || entry->offset > static_cast<uint64_t>(fileSize)) return std::nullopt;
    in.seekg(entry->offset);
    ShxDefinition definition;
    // The length stays as the index gives it even when the file holds fewer bytes. The interpreter
    // compares the two: with length 20 and 5 bytes read, 5 < 18 and the shape draws nothing.
    definition.length = entry->length;
    definition.bytes.resize(std::min<uint64_t>(entry->length, static_cast<uint64_t>(fileSize) - entry->offset));
    in.read(reinterpret_cast<char*>(definition.bytes.data()), static_cast<std::streamsize>(definition.bytes.size()));
    definition.bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return definition;
}

std::vector<ShxStroke> ShxFontFile::InterpretedStrokes(uint32_t shapeNumber) const {
    // The callback also serves subshapes, so each one goes through the same lookup and bounds
    // checks.
    ShxShapeInterpreter interpreter(header_.kind, header_.info,
                                    [this](uint32_t number) { return ReadDefinition(number); });
    try {
        auto strokes = interpreter.Interpret(shapeNumber);
        // Scales multiplied past the range of doubles leave nothing that could be drawn.
        if (!std::all_of(strokes.begin(), strokes.end(), [](const ShxStroke& s) { return IsFinite(s); })) return {};
        return strokes;
    } catch (const ShxMalformedShape&) {
        // Strokes finished before the malformed command are dropped too, so a shape is never half
        // drawn.
        return {};
    }
}

double ShxFontFile::NormalisingDivisor(const std::vector<ShxStroke>& strokes) const {
    if (header_.info.above != 0) return header_.info.above;
    const ShxExtentMaxima extent = LargestExtent(strokes);
    // With maxX 7.5 and maxY 9.8 this gives max(9, 7.5) + 1 = 10.
    return std::trunc(std::max(std::trunc(extent.maxY), extent.maxX)) + 1.0;
}

bool ShxFontFile::CalcOutline(uint32_t shapeNumber, std::vector<ShxStroke>& strokes) const {
    std::vector<ShxStroke> drawn = InterpretedStrokes(shapeNumber);
    if (drawn.empty()) return false;
    // The divisor must be taken before the loop, since it may depend on the unscaled extent.
    const double factor = 1.0 / NormalisingDivisor(drawn);
    for (auto& stroke : drawn) {
        ScaleStroke(stroke, factor);
        strokes.push_back(std::move(stroke));
    }
    return true;
}

bool ShxFontFile::CalcOutline(uint32_t shapeNumber, std::vector<ge::CurvePtr>& curves) const {
    std::vector<ShxStroke> strokes;
    if (!CalcOutline(shapeNumber, strokes)) return false;
    const std::size_t before = curves.size();
    AppendOutlineCurves(strokes, curves);
    // The list may already hold curves, so success means that it grew.
    return curves.size() > before;
}

}  // namespace kestrix
