/*
 * Turns a text into a PDF417 symbol in stages: one compaction makes codewords, EncodeMatrix adds
 * the length descriptor, pads and correction, BuildRows translates the codewords into module rows,
 * and Encode hands these out as cells. The stages share m_codewords and m_matrix, which are
 * emptied before each attempt, so a failed one leaves no old symbol behind. The option methods
 * keep the four settings in step with the attribute page and Default.ini. Rows and columns are
 * each limited on their own, but their product is limited too, and OptionsUsable checks it before
 * any symbol is computed.
 */
#include "extensions/barcode/Pdf417Barcode.h"

#include <cstdlib>
#include <cstring>

#include "commands/base/library/CoreCalls.h"
#include "extensions/barcode/Pdf417Tables.h"
#include "platform/com/Bstr.h"

namespace marrowby {

using kestrix::Call;

namespace {

constexpr const char* kSection = "PDF417Code";
constexpr std::size_t kBufferLimit = 1000;
constexpr std::uint32_t kModulus = 929;
// Pads are the codeword that switches a reader to text compaction, so they also end a byte or
// numeric run and add no characters.
constexpr std::uint32_t kPadCodeword = 900;
constexpr std::uint32_t kByteLatch = 901;
constexpr std::uint32_t kByteLatchSix = 924;
constexpr std::uint32_t kNumericLatch = 902;
constexpr std::uint32_t kStartPattern = 130728;  // 17 modules
constexpr std::uint32_t kStopPattern = 260649;   // 18 modules
constexpr int kTitleString = 205;
constexpr int kEncodeTypeString = 201;
constexpr int kLevelString = 203;
constexpr int kRowsString = 129;
constexpr int kColsString = 130;

enum SubMode { kAlpha, kLower, kMixed, kPunctuation };

// The sub-mode and value of a character, or none.
std::optional<std::pair<SubMode, int>> TextValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return std::pair{kAlpha, c - 'A'};
    if (c == ' ') return std::pair{kAlpha, 26};
    if (c >= 'a' && c <= 'z') return std::pair{kLower, c - 'a'};
    static constexpr char mixed[] = "0123456789&\r\t,:#-.$/+%*=^";
    static constexpr char punctuation[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
    // strchr also matches the terminating zero of a string, so without this test a zero byte would
    // be taken for a mixed character.
    if (c == 0) return std::nullopt;
    // Characters found in both strings, such as ',' or '-', come out as mixed because that string
    // is searched first. The position in the string is the value, so its order must not change.
    if (const char* at = std::strchr(mixed, c)) return std::pair{kMixed, static_cast<int>(at - mixed)};
    if (const char* at = std::strchr(punctuation, c))
        return std::pair{kPunctuation, static_cast<int>(at - punctuation)};
    return std::nullopt;
}

// Collects values below 30 and packs them in pairs. "Ab1" gives 0, then 27 1, then 28 1, and a
// filler 29: codewords 27, 58 and 59. No latch comes first, since a symbol starts in text
// compaction with the alpha sub-mode. Empty text gives no codewords and no failure.
Pdf417Data TextCompaction(const std::string& text, std::size_t limit) {
    std::vector<int> values;
    SubMode mode = kAlpha;
    for (char ch : text) {
        // A character adds at most two values, a switch and itself, so testing for two before each
        // one keeps the packed result within the limit.
        if (values.size() + 2 > 2 * limit) return {{}, MatrixFailure::TooLong};
        const auto v = TextValue(static_cast<unsigned char>(ch));
        if (!v) return {{}, MatrixFailure::NotEncodable};
        const auto [set, value] = *v;
        if (set != mode) {
            if (set == kPunctuation) {
                // A shift for one character only: mode stays as it is, and the next character is
                // again compared with the old sub-mode.
                values.push_back(29);
            } else if (set == kAlpha && mode == kLower) {
                // Also a one-character shift. A space counts as alpha, so each space between
                // lower-case words costs two values here but leaves the lower sub-mode in force.
                values.push_back(27);
            } else {
                // A lasting switch, so mode follows. From the mixed sub-mode, 28 leads back to
                // alpha; from alpha or lower it leads to mixed.
                values.push_back(set == kLower ? 27 : 28);
                mode = set;
            }
        }
        values.push_back(value);
    }
    if (values.size() % 2) values.push_back(29);
    Pdf417Data out;
    for (std::size_t i = 0; i < values.size(); i += 2)
        out.codewords.push_back(static_cast<std::uint32_t>(30 * values[i] + values[i + 1]));
    return out;
}

Pdf417Data ByteCompaction(const std::string& text, std::size_t limit) {
    Pdf417Data out;
    // The latch tells the reader whether single bytes follow the groups of six. Seven bytes give
    // 901, five codewords and one raw byte; six bytes give 924 and five codewords.
    out.codewords.push_back(text.size() % 6 == 0 ? kByteLatchSix : kByteLatch);
    std::size_t i = 0;
    for (; i + 6 <= text.size(); i += 6) {
        std::uint64_t v = 0;
        // Six bytes form one 48-bit number, first byte highest. 256^6 is below 900^5, so five
        // base-900 digits hold it: bytes 0 0 0 0 4 0 make 1024, which becomes 0 0 0 1 124.
        for (std::size_t k = 0; k < 6; ++k) v = v << 8 | static_cast<unsigned char>(text[i + k]);
        std::uint32_t group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<std::uint32_t>(v % 900);
            v /= 900;
        }
        out.codewords.insert(out.codewords.end(), group, group + 5);
        if (out.codewords.size() > limit) return {{}, MatrixFailure::TooLong};
    }
    for (; i < text.size(); ++i) out.codewords.push_back(static_cast<unsigned char>(text[i]));
    if (out.codewords.size() > limit) return {{}, MatrixFailure::TooLong};
    return out;
}

// Groups of up to 44 digits become base-900 numbers. The "1" put in front keeps leading zeros:
// "000" is read as 1000 and gives 1 and 100, while without it the zeros would be lost. A full
// group takes 15 codewords.
Pdf417Data NumericCompaction(const std::string& text, std::size_t limit) {
    Pdf417Data out;
    out.codewords.push_back(kNumericLatch);
    for (std::size_t i = 0; i < text.size(); i += 44) {
        // "1" and the group's digits, divided by 900 over and over: base 900, least significant first.
        std::vector<int> digits{1};
        for (std::size_t k = i; k < std::min(text.size(), i + 44); ++k) {
            if (text[k] < '0' || text[k] > '9') return {{}, MatrixFailure::NotEncodable};
            digits.push_back(text[k] - '0');
        }
        std::vector<std::uint32_t> group;
        while (!digits.empty()) {
            std::vector<int> quotient;
            int remainder = 0;
            for (int d : digits) {
                remainder = remainder * 10 + d;
                // Leading zeros of the quotient are dropped, so the number shrinks with each pass
                // and ends up empty, which stops the outer loop.
                if (!quotient.empty() || remainder >= 900) quotient.push_back(remainder / 900);
                remainder %= 900;
            }
            group.push_back(static_cast<std::uint32_t>(remainder));
            digits = std::move(quotient);
        }
        out.codewords.insert(out.codewords.end(), group.rbegin(), group.rend());
        if (out.codewords.size() > limit) return {{}, MatrixFailure::TooLong};
    }
    return out;
}

// The coefficients a0 ... a(k-1) of the generator (x - 3)(x - 3^2)...(x - 3^k) over GF(929).
std::vector<std::uint32_t> Coefficients(std::int32_t level) {
    const std::size_t k = std::size_t{2} << level;
    std::vector<std::uint32_t> g{1};  // lowest power first
    std::uint32_t root = 1;
    for (std::size_t i = 0; i < k; ++i) {
        root = root * 3 % kModulus;
        std::vector<std::uint32_t> next(g.size() + 1, 0);
        // Multiplies the polynomial so far by (x - root). The modulus is added before subtracting
        // because the values are unsigned and must not drop below zero.
        for (std::size_t j = 0; j < g.size(); ++j) {
            next[j + 1] = (next[j + 1] + g[j]) % kModulus;
            next[j] = (next[j] + kModulus - g[j] * root % kModulus) % kModulus;
        }
        g = std::move(next);
    }
    // The highest coefficient is always 1 and is implied in the division. Level 0 gives (x - 3)(x
    // - 9) = x^2 - 12x + 27, so 27 and 917 remain.
    g.pop_back();
    return g;
}

}  // namespace

Pdf417Data Pdf417Compact(const std::string& text, Pdf417Compaction compaction, std::size_t limit) {
    switch (compaction) {
    case Pdf417Compaction::Byte:
        return ByteCompaction(text, limit);
    case Pdf417Compaction::Numeric:
        return NumericCompaction(text, limit);
    case Pdf417Compaction::Text:
        break;
    }
    return TextCompaction(text, limit);
}

// Divides the data by the generator in a shift register and returns the negated remainder, highest
// power first. At level 0, data 1 gives 917 and 27. The level indexes the tables unchecked and
// must be 0 to 8; EncodeMatrix ensures this through OptionsUsable.
std::vector<std::uint32_t> Pdf417Correction(const std::vector<std::uint32_t>& data, std::int32_t level) {
    static const auto tables = [] {
        std::vector<std::vector<std::uint32_t>> all;
        for (std::int32_t l = 0; l <= 8; ++l) all.push_back(Coefficients(l));
        return all;
    }();
    const auto& a = tables[static_cast<std::size_t>(level)];
    const std::size_t k = a.size();
    std::vector<std::uint32_t> e(k, 0);
    for (std::uint32_t d : data) {
        const std::uint32_t t1 = (d + e[k - 1]) % kModulus;
        // Runs downwards because each cell needs its lower neighbour's value from before this
        // step.
        for (std::size_t j = k - 1; j >= 1; --j) e[j] = (e[j - 1] + kModulus - t1 * a[j] % kModulus) % kModulus;
        e[0] = (kModulus - t1 * a[0] % kModulus) % kModulus;
    }
    std::vector<std::uint32_t> out;
    // The outer remainder turns 929, the negation of zero, back into 0.
    for (std::size_t j = k; j-- > 0;) out.push_back((kModulus - e[j]) % kModulus);
    return out;
}

const std::vector<std::string>& CBarcodePdf417::EncodeNames() {
    // The order matches Pdf417Compaction, as the index is stored and later cast to it.
    // OnDataChange looks for exactly these texts, including the double space in the third.
    static const std::vector<std::string> names{"Text Mode(TC)", "Byte Mode(BC)", "Num  Mode(NC)"};
    return names;
}

// An out-of-range option falls back to its own default, but the product is not checked here: 90
// rows and 30 columns both pass, and EncodeMatrix then answers ImpossibleOptions.
CBarcodePdf417::CBarcodePdf417()
    : m_encodeType(ReadOption(kSection, "EncodeType", 0, 0, 2)), m_rows(ReadOption(kSection, "Row", 3, 3, 90)),
      m_cols(ReadOption(kSection, "Col", 3, 1, kMaxCols)), m_ecLevel(ReadOption(kSection, "ECLeve", 0, 0, 8)) {
    m_name = "PDF417";
    for (int l = 0; l <= 8; ++l) m_levelNames.push_back(std::to_string(l));
}

CBarcodePdf417::~CBarcodePdf417() = default;

std::string CBarcodePdf417::GetName() { return "PDF417"; }

bool CBarcodePdf417::OptionsUsable() const {
    return m_rows >= 3 && m_rows <= 90 && m_cols >= 1 && m_cols <= kMaxCols && m_rows * m_cols <= kMaxCodewords &&
           m_ecLevel >= 0 && m_ecLevel <= 8 && m_encodeType >= 0 && m_encodeType <= 2;
}

void CBarcodePdf417::BuildRows() {
    // Start pattern, two row indicators and the data columns take 17 modules each, the stop
    // pattern 18: three columns give 17 * 7 + 1 = 120.
    const std::int32_t width = 17 * (m_cols + 4) + 1;
    m_matrix = ModuleMatrix(m_rows, width);
    for (std::int32_t r = 0; r < m_rows; ++r) {
        const std::int32_t cluster = r % 3;
        const auto& table = barcode::kPdf417Patterns[static_cast<std::size_t>(cluster)];
        const std::int32_t k = 30 * (r / 3);
        const std::int32_t rowsPart = (m_rows - 1) / 3;
        const std::int32_t levelPart = 3 * m_ecLevel + (m_rows - 1) % 3;
        const std::int32_t colsPart = m_cols - 1;
        // Left and right indicator by cluster, so any three neighbouring rows carry the row count,
        // column count and level. With 10 rows, 3 columns and level 2 the parts are 3, 2 and 6;
        // row 4 has k = 30 and cluster 1, giving 36 on the left and 33 on the right. Each part
        // stays below 30, so an index is at most 870 + 29 = 899.
        const std::int32_t parts[3][2] = {{rowsPart, colsPart}, {levelPart, rowsPart}, {colsPart, levelPart}};
        std::vector<std::uint32_t> words{kStartPattern, table[static_cast<std::size_t>(k + parts[cluster][0])]};
        for (std::int32_t c = 0; c < m_cols; ++c)
            words.push_back(table[m_codewords[static_cast<std::size_t>(r * m_cols + c)]]);
        words.push_back(table[static_cast<std::size_t>(k + parts[cluster][1])]);
        std::int32_t x = 0;
        for (const std::uint32_t word : words)
            for (int b = 16; b >= 0; --b) m_matrix.at(r, x++) = (word >> b) & 1;
        for (int b = 17; b >= 0; --b) m_matrix.at(r, x++) = (kStopPattern >> b) & 1;
    }
}

int CBarcodePdf417::Encode(std::string text, ISet** result) {
    m_codewords.clear();
    m_matrix = {};
    // Checked before any encoding. A missing result pointer is reported as ImpossibleOptions too.
    if (!result || !ModuleSizeUsable(true)) return Fail(MatrixFailure::ImpossibleOptions);
    // EncodeMatrix has already recorded the reason, so only the 0 is passed on.
    if (!EncodeMatrix(text)) return 0;
    // Symbol row r lies at cell row rows - 1 - r: the first row on top.
    return HandOutCells(
        m_rows, m_matrix.cols, m_moduleHeight,
        [this](std::int32_t r, std::int32_t c) { return m_matrix.at(m_rows - 1 - r, c) != 0; }, result);
}

// Clears the earlier state itself because it can be called without Encode. Every stage depends on
// the one before: options, compaction, size check, descriptor and pads, correction, rows.
bool CBarcodePdf417::EncodeMatrix(const std::string& text) {
    m_failure = MatrixFailure::None;
    m_codewords.clear();
    m_matrix = {};
    if (!OptionsUsable()) return Fail(MatrixFailure::ImpossibleOptions) != 0;
    m_ecCount = 2 << m_ecLevel;
    // The limit here only stops overlong texts early. Whether the data fits the chosen rows and
    // columns is decided below.
    Pdf417Data data = Pdf417Compact(text, static_cast<Pdf417Compaction>(m_encodeType), kBufferLimit - 1);
    if (data.failure != MatrixFailure::None) return Fail(data.failure) != 0;
    const std::size_t dataCount = data.codewords.size() + 1;
    const auto total = static_cast<std::size_t>(m_rows * m_cols);
    if (dataCount > kMaxCodewords || total < dataCount + static_cast<std::size_t>(m_ecCount))
        return Fail(MatrixFailure::TooLong) != 0;
    // Holds the place of the length descriptor until the padded length is known.
    m_codewords.push_back(0);
    m_codewords.insert(m_codewords.end(), data.codewords.begin(), data.codewords.end());
    // The size check above ensures this only grows the vector. For "Ab1" in 3 by 3 at level 0, 9 -
    // 2 = 7 places remain: 7, 27, 58, 59 and three pads.
    m_codewords.resize(total - static_cast<std::size_t>(m_ecCount), kPadCodeword);
    // The descriptor counts itself, data and pads but not the correction. It must be set before
    // Pdf417Correction runs, because the correction covers it.
    m_codewords[0] = static_cast<std::uint32_t>(m_codewords.size());
    const auto correction = Pdf417Correction(m_codewords, m_ecLevel);
    m_codewords.insert(m_codewords.end(), correction.begin(), correction.end());
    BuildRows();
    return true;
}

void CBarcodePdf417::ShowValue(const std::string& page, const char* attrib, std::int32_t value) const {
    // There is no manager until FillPage has been called; the setting then changes without being
    // shown.
    if (!m_manager) return;
    Call(m_manager, &IUxAttribEditManager::SetAttribValue, com::Bstr::FromUtf8(page).Get(),
         com::Bstr::FromUtf8(attrib).Get(), com::Bstr::FromUtf8(std::to_string(value)).Get());
}

void CBarcodePdf417::OnDataChange(std::string page, std::string attrib, std::string value) {
    if (attrib == "ENCODETYPE") {
        // A text that matches no name leaves the setting as it was.
        if (const std::int32_t i = IndexOf(EncodeNames(), value); i >= 0) m_encodeType = i;
    } else if (attrib == "ECLEVE") {
        if (const std::int32_t i = IndexOf(m_levelNames, value); i >= 0) m_ecLevel = i;
    } else if (attrib == "ROW") {
        // strtol gives 0 for text without a leading number, which the range test refuses. That
        // test also comes before the product, so a huge entry is never multiplied.
        const long rows = std::strtol(value.c_str(), nullptr, 10);
        // More codewords than 928 overrun the symbol's codeword space.
        if (rows >= 3 && rows <= 90 && rows * m_cols <= kMaxCodewords) m_rows = static_cast<std::int32_t>(rows);
        // Sent back even after a refusal, so the page returns to the value in force. With 30
        // columns, 31 rows would need 930 codewords, and the old row count reappears.
        ShowValue(page, "ROW", m_rows);
    } else if (attrib == "COL") {
        const long cols = std::strtol(value.c_str(), nullptr, 10);
        // Past 30 columns the row indicators leave the 929 patterns of their cluster.
        if (cols >= 1 && cols <= kMaxCols && cols * m_rows <= kMaxCodewords) m_cols = static_cast<std::int32_t>(cols);
        ShowValue(page, "COL", m_cols);
    }
    WriteOptions();
}

void CBarcodePdf417::FillPage(IUxAttribEditManager* manager, std::string page) {
    // Kept so that OnDataChange can later write corrected values back to the page.
    m_manager = com::ComPtr<IUxAttribEditManager>(manager);
    const com::Bstr pageCode = com::Bstr::FromUtf8(page);
    const auto list = [&](const char* attrib, int caption, const std::vector<std::string>& names, std::int32_t i) {
        // The temporary strings live until the end of the whole call expression, so the raw
        // pointers from Get stay valid while the manager uses them.
        Call(manager, &IUxAttribEditManager::AddList, pageCode.Get(), com::Bstr::FromUtf8(attrib).Get(),
             com::Bstr::FromUtf8(Caption(caption)).Get(), StringList(names).Get(),
             com::Bstr::FromUtf8(names[static_cast<std::size_t>(i)]).Get());
    };
    const auto value = [&](const char* attrib, int caption, std::int32_t v) {
        Call(manager, &IUxAttribEditManager::AddStringValue, pageCode.Get(), com::Bstr::FromUtf8(attrib).Get(),
             com::Bstr::FromUtf8(Caption(caption)).Get(), com::Bstr::FromUtf8(std::to_string(v)).Get());
    };
    Call(manager, &IUxAttribEditManager::AddTitle, pageCode.Get(), com::Bstr::FromUtf8(Caption(kTitleString)).Get());
    // The attribute names here must equal those OnDataChange compares with, otherwise an edit on
    // the page changes nothing.
    list("ENCODETYPE", kEncodeTypeString, EncodeNames(), m_encodeType);
    list("ECLEVE", kLevelString, m_levelNames, m_ecLevel);
    value("ROW", kRowsString, m_rows);
    value("COL", kColsString, m_cols);
}

std::string CBarcodePdf417::PageTitle() const { return Caption(kTitleString); }

std::string CBarcodePdf417::OptionsInForce() const {
    // Uses the same captions and names as FillPage, so the text matches what the operator sees on
    // the page.
    return OptionText(kEncodeTypeString, EncodeNames()[static_cast<std::size_t>(m_encodeType)]) + ", " +
           OptionText(kLevelString, m_levelNames[static_cast<std::size_t>(m_ecLevel)]) + ", " +
           OptionText(kRowsString, std::to_string(m_rows)) + ", " + OptionText(kColsString, std::to_string(m_cols));
}

void CBarcodePdf417::WriteOptions() const {
    // The qualification is needed because this method hides the base class's WriteOptions. The
    // keys must stay the same as those the constructor reads, or saved settings would not be found
    // again.
    CMatrixBarcode::WriteOptions(
        kSection, {{"EncodeType", m_encodeType}, {"ECLeve", m_ecLevel}, {"Row", m_rows}, {"Col", m_cols}});
}

}  // namespace marrowby
