/*
 * Reads AI documents line by line, turning the paths and raster images inside their layers into
 * items. CheckFile judges by the creator line and the first layer mark whether a document can be
 * imported. ReadInfo and ReadItems each run an AiDocumentPass, one for the summary, the other for
 * the items. A line is split into words and offered to the raster handling, then to the path
 * interpreter, then to the painting operators. In the reading pass an image's rows are decoded and
 * written to a bitmap file, which its item names.
 */
#include "commands/formats/postscript/AiImporter.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>

#include "commands/formats/io/PathInterpreter.h"
#include "commands/formats/io/TextFileBuffer.h"
#include "commands/formats/io/TextFileStream.h"
#include "commands/formats/postscript/AiRaster.h"
#include "shell/settings/TextLines.h"

namespace kestrix {

namespace {

bool AiSingleToken(const std::vector<std::string>& tokens, const char* text) {
    return tokens.size() == 1 && strcasecmp(tokens[0].c_str(), text) == 0;
}

bool AiIsEndData(const std::string& line) { return strcasecmp(line.c_str(), "%%EndData") == 0; }

bool AiIsBeginData(const std::vector<std::string>& tokens) {
    return tokens.size() == 2 && strcasecmp(tokens[0].c_str(), "%%BeginData:") == 0;
}

// Both callers ask for more than 15 characters, so a creator mark with hardly anything after it
// leaves the version at -1 and a later line can still set it.
bool AiIsCreatorLine(const std::string& line, size_t longerThan) {
    return line.size() > longerThan && strncasecmp(line.c_str(), "%%Creator", 9) == 0;
}

// Images take the table's colours in turn: image 1 gets entry 1, image 5 entry 0, image 6 entry 1
// again. Both passes count from 1, so the summary and the items agree while each raster header has
// one data block.
int32_t AiImageColour(int32_t k) { return AiImporter::kImageColourTable[static_cast<size_t>(k % 5)]; }

bool AiHeaderFinite(const AiRasterHeader& header) {
    for (double value : {header.a, header.d, header.tx, header.ty})
        if (!std::isfinite(value) || std::fabs(value) > kPathCoordinateLimit) return false;
    return true;
}

// One pass over an open document: the summary pass of ReadInfo or the reading pass of ReadItems.
class AiDocumentPass {
public:
    // The interpreter divides path coordinates by the same divisor that the raster headers are
    // parsed with, so paths and images share one scale.
    AiDocumentPass(AiImporter& reader, TextFileStream& buffer, PathPass pass)
        : reader_(reader), buffer_(buffer), pass_(pass),
          interpreter_(PathDialect::Illustrator, [divisor = reader.Divisor()](double x, double y) {
              return ge::Point2d(x / divisor, y / divisor);
          }) {}

    // False when a number made the document unreadable (the line is in damagedLine).
    bool Run(ImportData* summary, GeoEntityList* items, int32_t filter) {
        summary_ = summary;
        items_ = items;
        filter_ = filter;
        interpreter_.StartPass(pass_, summary, items, filter, static_cast<int32_t>(buffer_.Length()));
        std::string line;
        std::vector<std::string> tokens;
        // The loop also ends when the stream fails, so both callers ask Failed() before they use
        // the result.
        while (buffer_.ReadLine(line) == 1) {
            tokens.clear();
            shell::SplitWords(line, tokens);
            Dispatch(line, tokens);
            if (interpreter_.NumberFault() || headerFault_) {
                damagedLine = buffer_.LineNumber();
                return false;
            }
        }
        if (pass_ == PathPass::Summary && summary_) {
            summary_->colours = interpreter_.ColourList();
            for (int32_t k = 1; k <= rasterCount_; ++k) summary_->colours.push_back(AiImageColour(k));
        }
        return true;
    }

    int damagedLine = 0;
    // Images that fail are counted without ending the pass; ReadItems reports the number and still
    // hands over the rest.
    int32_t unsupportedImages = 0;
    int32_t damagedImages = 0;

private:
    void Dispatch(const std::string& line, const std::vector<std::string>& tokens) {
        // Only the reading pass needs the version, to tell binary from hexadecimal image data; the
        // summary pass skips both alike. Reading a creator line raises the version to at least 0,
        // so later ones are handled as ordinary lines.
        if (pass_ == PathPass::Reading && version_.version == -1 && AiIsCreatorLine(line, 15)) {
            ReadAiCreatorLine(tokens, version_);
            return;
        }
        if (AiSingleToken(tokens, "%AI5_BeginLayer")) inLayer_ = true;
        if (AiSingleToken(tokens, "%AI5_EndLayer--")) inLayer_ = false;
        // Layer marks take effect before this test and raster marks after it, so a raster outside
        // a layer is never entered.
        if (!inLayer_) return;
        if (AiSingleToken(tokens, "%AI5_BeginRaster")) inRaster_ = true;
        if (AiSingleToken(tokens, "%AI5_EndRaster")) inRaster_ = false;
        // Needed after ReadBinaryImage, which looks at the end mark without consuming it.
        if (inData_ && AiIsEndData(line)) inData_ = false;
        if (pass_ == PathPass::Summary ? SummaryRasterLine(tokens) : ReadingRasterLine(tokens)) return;
        if (interpreter_.Interpret(tokens)) return;
        if (!interpreter_.PathOpen() || tokens.empty()) return;
        // Case tells the operators apart here, unlike in the marks. s, f, S and F may follow other
        // words on the line; b, n, B, N and h count only when alone.
        const std::string& op = tokens.back();
        // The lower-case painters close the path first ("n" closes without painting, but the
        // outline is still a cut); their upper-case twins leave it open.
        const bool single = tokens.size() == 1;
        const bool closing = op == "s" || op == "f" || (single && (op == "b" || op == "n"));
        if (closing) interpreter_.CloseSubpath();
        if (closing || op == "S" || op == "F" || (single && (op == "B" || op == "N")))
            interpreter_.FinishPath();
        else if (AiSingleToken(tokens, "h"))
            interpreter_.DiscardPath();
    }

    bool SummaryRasterLine(const std::vector<std::string>& tokens) {
        if (AiIsBeginData(tokens)) {
            // Jumping over the counted bytes first keeps binary data from being split into lines,
            // where it could look like an end mark. A negative count becomes 0, since as an
            // unsigned number it would be huge.
            buffer_.Advance(static_cast<uint64_t>(std::max(0, PathInteger(tokens[1]))));
            SkipToEndData(nullptr, 0);
            return true;
        }
        if (!inRaster_ || tokens.size() != 18 || tokens[0] == "[") return false;
        const auto header = ParseAiRasterHeader(tokens, reader_.Divisor());
        if (!header || !AiHeaderFinite(*header)) {
            headerFault_ = true;
            return true;
        }
        if (summary_) {
            summary_->xmin = std::min(summary_->xmin, header->tx);
            summary_->ymin = std::min(summary_->ymin, header->YMin());
            summary_->xmax = std::max(summary_->xmax, header->XMax());
            summary_->ymax = std::max(summary_->ymax, header->ty);
            summary_->itemCount += 1;
        }
        ++rasterCount_;
        return true;
    }

    bool ReadingRasterLine(const std::vector<std::string>& tokens) {
        if (!inRaster_) return false;
        // While data is being read, a line of 18 or more words is not a header. The header found
        // stays in header_ for the data block that follows.
        if (tokens.size() >= 18 && !inData_) {
            const auto header = ParseAiRasterHeader(tokens, reader_.Divisor());
            if (header && !AiHeaderFinite(*header)) headerFault_ = true;
            if (header) header_ = *header;
            return true;
        }
        if (!AiIsBeginData(tokens)) return false;
        // Counted before the filter is looked at, so an image's colour and file number are the
        // same whichever colour is asked for.
        ++rasterCount_;
        inData_ = true;
        const int64_t n = std::max(0, PathInteger(tokens[1]));
        const int32_t colour = AiImageColour(rasterCount_);
        const bool wanted = filter_ == -1 || filter_ == colour;
        if (wanted && !reader_.writesFiles) reader_.filesHeldBack = true;
        const bool selected = wanted && reader_.writesFiles;
        // Versions 10 and 12 hold binary rows, as does 9 unless corelDraw is set; 8, 11 and an
        // unknown version (-1) are read as hexadecimal text.
        const bool binary =
            version_.version > 8 && version_.version != 11 && !(version_.version == 9 && version_.corelDraw);
        if (binary) {
            if (!selected) {
                buffer_.Advance(static_cast<uint64_t>(n));
                inData_ = false;
                return true;
            }
            ReadBinaryImage(n, colour);
            return true;
        }
        AiHexDecoder hex;
        // The count is from the file: room for no more than the rest of the buffer.
        if (selected) {
            const auto left = static_cast<int64_t>(buffer_.Length()) - static_cast<int64_t>(buffer_.Position());
            hex.Reserve(static_cast<size_t>(std::max<int64_t>(0, std::min(n, left)) / 2));
        }
        // Runs for an unselected image too, or its data lines would be dispatched as path lines.
        SkipToEndData(selected ? &hex : nullptr, n);
        if (selected) TakeImage(hex.Bytes(), HexRowBytes(), colour, &hex.Bytes());
        return true;
    }

    // Reads lines up to "%%EndData"; with a decoder, the lines beginning with "%" add what follows
    // it, at most limit characters in all.
    void SkipToEndData(AiHexDecoder* hex, int64_t limit) {
        std::string line;
        while (buffer_.ReadLine(line) == 1) {
            if (AiIsEndData(line)) break;
            if (!hex || line.empty() || line[0] != '%') continue;
            // With a limit of 100 and 90 characters taken, the next line adds at most 10. Once the
            // room is 0, lines are still read up to the end mark but add nothing.
            const auto room = static_cast<size_t>(std::max<int64_t>(0, limit - static_cast<int64_t>(hex->Taken())));
            hex->Append(std::string_view(line).substr(1, room));
        }
        // The end mark has been consumed here, so Dispatch will not see it and cannot clear the
        // flag.
        inData_ = false;
    }

    void ReadBinaryImage(int64_t n, int32_t colour) {
        const uint64_t start = buffer_.Position();
        // The count n includes the line before the rows: if that line takes 3 bytes, a count of
        // 1003 leaves 1000 for the rows. Its first byte is skipped unseen, so a line feed standing
        // there does not pass for the line's end.
        buffer_.Advance(1);
        buffer_.AdvancePast('\n');
        const auto lead = static_cast<int64_t>(buffer_.Position() - start);
        const auto wanted = static_cast<uint64_t>(std::max<int64_t>(0, n - lead));
        std::string rows = buffer_.Take(wanted);
        // A count past the end of the file is damage, unlike data merely not followed by its end.
        if (wanted > rows.size()) {
            ++damagedImages;
            return;
        }
        while (const auto end = StreamGlueEnd(buffer_.Peek(kStreamGlueReach), 0)) buffer_.Advance(*end);
        if (buffer_.Peek(9) != "%%EndData") return;
        // Stays -1 for other depths, 8 bits among them, which TakeImage counts as unsupported.
        int64_t rowBytes = -1;
        if (header_.bpp == 1) rowBytes = (int64_t{header_.width} + 7) / 8;
        if (header_.bpp == 24) rowBytes = 3 * int64_t{header_.width};
        TakeImage(rows, rowBytes, colour, &rows);
    }

    // Whole bytes per row: a width of 10 takes 2 bytes at 1 bit, 10 at 8 bits and 30 at 24. The
    // width is widened first so that 3 times a large one does not overflow.
    int64_t HexRowBytes() const {
        if (header_.bpp == 1) return (int64_t{header_.width} + 7) / 8;
        if (header_.bpp == 8) return header_.width;
        if (header_.bpp == 24) return 3 * int64_t{header_.width};
        return -1;
    }

    // Decodes and writes the image and appends its item; a damaged or unsupported one is counted.
    // A source that the reader owns (decoded hexadecimal data, binary data taken from the file) is
    // released once the rows are made.
    void TakeImage(std::string_view fileRows, int64_t rowBytes, int32_t colour, std::string* source = nullptr) {
        if (AiRasterStride(header_) < 0) {
            ++damagedImages;
            return;
        }
        if (rowBytes < 0) {
            ++unsupportedImages;
            return;
        }
        auto rows = AiRasterRows(header_, fileRows, rowBytes);
        // fileRows may view this very string, so it must not be used after this line, and the rows
        // must not point into it. Swapping with an empty string gives the memory back before the
        // bitmap is written.
        if (source) std::string().swap(*source);
        if (!rows) {
            ++damagedImages;
            return;
        }
        std::string base(TrimPathText(reader_.filePath));
        reader_.filePath = base;
        // Cuts the last three characters: "plan.ai" becomes "plan". The third image then asks for
        // file number 30.
        base.resize(base.size() >= 3 ? base.size() - 3 : 0);
        const auto file = ReserveAiRasterFile(base, 10 * rasterCount_);
        if (!file || !WriteAiRasterBitmap(*file, header_, std::move(*rows))) {
            ++damagedImages;
            return;
        }
        auto item = std::make_unique<GeoImageEntity>(*file);
        item->SetBounds(header_.tx, header_.XMax(), header_.YMin(), header_.ty);
        item->colourKey = colour;
        if (items_) items_->push_back(std::move(item));
    }

    AiImporter& reader_;
    TextFileStream& buffer_;
    PathPass pass_;
    PathInterpreter interpreter_;
    ImportData* summary_ = nullptr;
    GeoEntityList* items_ = nullptr;
    int32_t filter_ = -1;
    bool inLayer_ = false;
    bool inRaster_ = false;
    bool inData_ = false;
    bool headerFault_ = false;
    int32_t rasterCount_ = 0;
    AiRasterHeader header_;
    AiCreatorVersion version_;
};

}  // namespace

std::string JoinStreamData(std::string_view data) {
    std::string joined;
    joined.reserve(data.size());
    size_t p = 0;
    while (p < data.size()) {
        // Pieces of glue in a row are all dropped, as the test is repeated at the new place; a
        // match has to end beyond p or the loop would not advance.
        if (const auto end = StreamGlueEnd(data, p)) {
            p = *end;
            continue;
        }
        joined.push_back(data[p++]);
    }
    return joined;
}

void ReadAiCreatorLine(const std::vector<std::string>& tokens, AiCreatorVersion& version) {
    if (version.version < 0) version.version = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const int32_t value = PathInteger(tokens[i]);
        // The largest number wins: words with the values 0, 3, 9, 2 give 9. The word before
        // matters only for a 9 that raises the version.
        if (value <= version.version) continue;
        version.version = value;
        if (value == 9 && i > 0 && strcasecmp(tokens[i - 1].c_str(), "CorelDRAW") == 0) version.corelDraw = true;
    }
}

AiImporter::AiImporter() {
    formatName = "ai";
    maxCurveNumber = 1500;
}

int AiImporter::LoadSettings() {
    LoadMaxCurveNumber();
    unitType = LoadUnitType();
    return 1;
}

int AiImporter::CheckFile() {
    TextFileBuffer buffer;
    if (!buffer.Open(filePath)) return 0;
    AiCreatorVersion version;
    bool layerFound = false;
    std::string line;
    std::vector<std::string> tokens;
    // Stops at the first layer, so a creator line after it is not seen and the document counts as
    // having none.
    while (!layerFound && buffer.ReadLine(line) == 1) {
        tokens.clear();
        shell::SplitWords(line, tokens);
        if (version.version == -1 && AiIsCreatorLine(line, 15))
            ReadAiCreatorLine(tokens, version);
        else if (AiSingleToken(tokens, "%AI5_BeginLayer"))
            layerFound = true;
    }
    const int32_t v = version.version;
    const bool lowVersion = (v >= 0 && v <= 4) || v == 88;
    // This case is left out of the layer test below, so it gets its own message with or without a
    // layer.
    const bool otherVersion9 = v == 9 && !version.corelDraw;
    int message = 0;
    int result = 1;
    if (v == -1) {
        message = kInvalidFileText;
        result = 0;
    } else if (lowVersion) {
        message = kLowVersionText;
        result = 0;
    } else if (!layerFound && !otherVersion9) {
        // Paths are read only inside layers: a document without one (a compressed one, or one
        // written by a converter) would import nothing.
        message = v == 10 || v == 12 ? kCompressedAiText : kNoLayerText;
        result = 0;
    } else if (v == 5 || v == 6 || v == 8) {
        // Only a notice: the result stays 1 and the document is accepted.
        message = kNoImageDataText;
    } else if (otherVersion9) {
        message = kSaveAsVersion10Text;
        result = 0;
    }
    if (message != 0) ReportOnce(message);
    return result;
}

int AiImporter::ReadInfo(ImportData* summary) {
    TextFileStream buffer;
    if (!summary || !buffer.Open(filePath, false)) return 0;
    AiDocumentPass pass(*this, buffer, PathPass::Summary);
    const bool readable = pass.Run(summary, nullptr, -1);
    // Asked before the line fault, so a failed stream is not reported as a damaged line.
    if (buffer.Failed()) return 0;
    if (!readable) {
        ReportOnce(kInvalidFileText, "(line " + std::to_string(pass.damagedLine) + ")");
        return 0;
    }
    return 1;
}

int AiImporter::ReadItems(int filter, GeoEntityList& items) {
    // The document is read in pieces, its stream glue left out on the way.
    TextFileStream buffer;
    if (!buffer.Open(filePath, true)) return 0;
    // Items gather here first, so the caller's list is unchanged when the pass fails, and those
    // already made are freed.
    GeoEntityList read;
    AiDocumentPass pass(*this, buffer, PathPass::Reading);
    const bool readable = pass.Run(nullptr, &read, filter);
    if (buffer.Failed()) {
        FreeGeoEntityList(read);
        return 0;
    }
    if (!readable) {
        FreeGeoEntityList(read);
        ReportOnce(kInvalidFileText, "(line " + std::to_string(pass.damagedLine) + ")");
        return 0;
    }
    if (pass.unsupportedImages > 0)
        ReportOnce(kUnsupportedBitmapText, "(" + std::to_string(pass.unsupportedImages) + ")");
    if (pass.damagedImages > 0) ReportOnce(kInvalidFileText, "(" + std::to_string(pass.damagedImages) + " images)");
    for (auto& item : read) items.push_back(std::move(item));
    return 1;
}

}  // namespace kestrix
