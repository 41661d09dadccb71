/*
 * Lays out EAN-13, EAN-8, UPC-A and UPC-E symbols as a string of modules and draws the digits
 * beneath them. FilterText brings the input to a fixed digit count, and BuildSymbol adds the check
 * digit and has BuildModules write guards and digit patterns. BuildModules also records where the
 * digit halves begin and end. IsGuardModule and DrawDigits read those positions and m_guardDrop,
 * so BuildSymbol must have succeeded before either is used.
 */
#include "extensions/barcode/EanUpcBarcodes.h"

#include "extensions/barcode/BarGeometry.h"
#include "extensions/barcode/GlyphSource.h"
#include "extensions/barcode/PatternTables.h"

namespace marrowby {

namespace {

// Digits the caller supplies, without the check digit; for UPC-E also without the leading 0 that
// EncodedText adds.
std::size_t DigitCount(CEanUpcBarcode::Member member) {
    switch (member) {
    case CEanUpcBarcode::Member::Ean13:
        return 12;
    case CEanUpcBarcode::Member::Ean8:
        return 7;
    case CEanUpcBarcode::Member::UpcA:
        return 11;
    case CEanUpcBarcode::Member::UpcE:
        return 6;
    }
    return 0;
}

int DigitAt(const std::string& text, std::size_t i) { return text[i] - '0'; }

// Scales the glyphs by scale about the origin and centres them in a cell of the given width
// starting at x (left-aligned when they are wider than the cell).
void PlaceDigit(ISet* glyphs, double x, double y, double scale, double cell) {
    // Scaling comes first so that the bounds give the final width; the second call only moves.
    // Without bounds the width counts as 0.
    CLinearBarcode::PlaceGlyphs(glyphs, 0.0, 0.0, scale);
    const std::optional<BarRect> bounds = barcode::BoundsOfSet(glyphs);
    const double width = bounds ? bounds->x1 - bounds->x0 : 0.0;
    const double centring = (cell - width) / 2.0;
    CLinearBarcode::PlaceGlyphs(glyphs, centring > 0.0 ? x + centring : x, y, 1.0);
}

}  // namespace

CEanUpcBarcode::CEanUpcBarcode(Member member, const char* name, std::int32_t typeId)
    : CNamedLinearBarcode(name, typeId), member_(member) {}

// Cuts extra characters off the end and fills short text with zeros on the left, so "123" becomes
// "0000123" for EAN-8. The cut must come first, or n - text.size() would wrap below zero.
std::string CEanUpcBarcode::FilterText(std::string text) {
    const std::size_t n = DigitCount(member_);
    if (text.size() > n) text.resize(n);
    text.insert(0, n - text.size(), '0');
    return barcode::ClampToDigits(std::move(text));
}

// Filling up to 12 digits on the left makes the last digit's weight 3 for every member. "1234567"
// sums to 3 + 2 + 9 + 4 + 15 + 6 + 21 = 60, and the outer % 10 turns 10 - 0 into 0.
int CEanUpcBarcode::CheckDigitMod10(const std::string& digits) {
    const std::string twelve = std::string(digits.size() < 12 ? 12 - digits.size() : 0, '0') + digits;
    int sum = 0;
    for (std::size_t i = 0; i < twelve.size(); ++i) sum += DigitAt(twelve, i) * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

// Restores the ten digits that the six stand for, with the last digit choosing where the zeros go:
// "123456" becomes "1234500006". Needs exactly six digits.
std::string CEanUpcBarcode::ExpandUpcE(const std::string& d) {
    const std::string zeros4 = "0000";
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        return d.substr(0, 2) + d[5] + zeros4 + d.substr(2, 3);
    case '3':
        return d.substr(0, 3) + zeros4 + "0" + d.substr(3, 2);
    case '4':
        return d.substr(0, 4) + zeros4 + "0" + d[4];
    default:
        return d.substr(0, 5) + zeros4 + d[5];
    }
}

// UPC-E takes its check digit from the expanded number but encodes the short one: "123456" gives
// "01234565".
std::string CEanUpcBarcode::EncodedText(const std::string& digits) const {
    if (member_ == Member::UpcE) return "0" + digits + std::to_string(CheckDigitMod10(ExpandUpcE(digits)));
    return digits + std::to_string(CheckDigitMod10(digits));
}

std::optional<CLinearBarcode::Symbol> CEanUpcBarcode::BuildSymbol(const std::string& text) {
    // Only the filter's form can be laid out: the digit layout indexes every digit position.
    if (text.size() != DigitCount(member_) || !barcode::AllDigits(text)) return std::nullopt;
    // Guard bars reach four modules below the others, leaving room for the digits between them.
    m_guardDrop = 4.0 * m_moduleWidth;
    const std::string encoded = EncodedText(text);
    return Symbol{BuildModules(encoded), encoded};
}

// Positions are module numbers from 1, quiet zone included: here() + 1 is the first module of the
// next part, here() the last one written.
std::string CEanUpcBarcode::BuildModules(const std::string& e) {
    using namespace barcode;
    std::string m = QuietZone();
    const auto here = [&m] { return static_cast<std::int32_t>(m.size()); };
    const auto append = [&](const std::array<std::string, 10>& set, std::size_t i) { m += set[DigitAt(e, i)]; };
    symbolStart_ = here() + 1;
    m += "101";
    switch (member_) {
    case Member::Ean13: {
        // The first digit gets no bars of its own; it is carried by the choice of set A or B for
        // the six digits that follow.
        const std::string& parity = Ean13Parity()[DigitAt(e, 0)];
        leftStart_ = here() + 1;
        for (std::size_t i = 1; i <= 6; ++i) append(parity[i - 1] == 'A' ? EanSetA() : EanSetB(), i);
        leftEnd_ = here();
        m += "01010";
        rightStart_ = here() + 1;
        for (std::size_t i = 7; i <= 12; ++i) append(EanSetC(), i);
        rightEnd_ = here();
        m += "101";
        break;
    }
    case Member::Ean8:
        leftStart_ = here() + 1;
        for (std::size_t i = 0; i < 4; ++i) append(EanSetA(), i);
        leftEnd_ = here();
        m += "01010";
        rightStart_ = here() + 1;
        for (std::size_t i = 4; i < 8; ++i) append(EanSetC(), i);
        rightEnd_ = here();
        m += "101";
        break;
    case Member::UpcA:
        // The first and last UPC-A digits lie outside the two halves, so IsGuardModule gives their
        // bars the guards' length.
        append(EanSetA(), 0);
        leftStart_ = here() + 1;
        for (std::size_t i = 1; i < 6; ++i) append(EanSetA(), i);
        leftEnd_ = here();
        m += "01010";
        rightStart_ = here() + 1;
        for (std::size_t i = 6; i < 11; ++i) append(EanSetC(), i);
        rightEnd_ = here();
        append(EanSetC(), 11);
        m += "101";
        symbolEnd_ = here();
        break;
    case Member::UpcE: {
        // The check digit has no bars either and selects the sets. There is no centre guard, so
        // leftEnd_ and rightStart_ are not set.
        const std::string& parity = UpcEParity()[DigitAt(e, 7)];
        leftStart_ = here() + 1;
        for (std::size_t i = 1; i <= 6; ++i) append(parity[i - 1] == 'E' ? EanSetB() : EanSetA(), i);
        rightEnd_ = here() + 1;
        m += "010101";
        break;
    }
    }
    m += QuietZone();
    moduleCount_ = here();
    // Inversion comes last and swaps the quiet zones too.
    if (m_invert)
        for (char& c : m) c = c == '0' ? '1' : '0';
    return m;
}

// With the text hidden no bar is lengthened. Otherwise everything outside the digit halves counts,
// and so does the centre guard where there is one.
bool CEanUpcBarcode::IsGuardModule(std::int32_t a) const {
    if (!m_showText) return false;
    if (a < leftStart_ || a > rightEnd_) return true;
    return member_ != Member::UpcE && leftEnd_ < a && a < rightStart_;
}

// All bars end at the same top; only the lower end differs, 0 for guards and m_guardDrop for the
// rest.
std::optional<std::pair<double, double>> CEanUpcBarcode::ModuleBand(std::int32_t a, char module) const {
    if (module != '1') return std::nullopt;
    return std::pair{IsGuardModule(a) ? 0.0 : m_guardDrop, m_barHeight + m_guardDrop};
}

void CEanUpcBarcode::DrawHumanReadable(const Symbol& symbol, ISet* out) { DrawDigits(symbol.line, out); }

void CEanUpcBarcode::DrawDigits(const std::string& e, ISet* out) const {
    barcode::GlyphSource glyphs;
    const double w = m_moduleWidth;
    const double y = m_guardDrop - m_textHeight;
    const auto place = [&](std::size_t i, double x, double scale, double cell) {
        const auto curves = glyphs.Outline(e[i]);
        if (!curves) return;
        PlaceDigit(curves.Get(), x, y, scale, cell);
        barcode::AppendAll(curves.Get(), out);
    };
    // A half's k digits share its span in equal cells, the first at the half's start.
    const auto half = [&](std::size_t first, std::size_t k, std::int32_t start, std::int32_t end) {
        // In UPC-E the span is 42 modules, so each of the six cells is 7 modules wide.
        const double cell = (end - start) * w / static_cast<double>(k);
        for (std::size_t j = 0; j < k; ++j) place(first + j, start * w + j * cell, m_textHeight, cell);
        return cell;
    };
    switch (member_) {
    case Member::Ean13:
        // The cell of 0.0 makes PlaceDigit align left, halfway into the quiet zone.
        place(0, (symbolStart_ / 2) * w, m_textHeight, 0.0);
        half(1, 6, leftStart_, leftEnd_);
        half(7, 6, rightStart_, rightEnd_);
        break;
    case Member::Ean8:
        half(0, 4, leftStart_, leftEnd_);
        half(4, 4, rightStart_, rightEnd_);
        break;
    case Member::UpcA: {
        place(0, (symbolStart_ / 2) * w, 0.75 * m_textHeight, 0.0);
        half(1, 5, leftStart_, leftEnd_);
        const double rightCell = half(6, 5, rightStart_, rightEnd_);
        // The last digit is centred in a cell that starts midway between the symbol's end and the
        // end of the quiet zone, as wide as a cell of the right half.
        place(11, ((moduleCount_ + symbolEnd_) / 2) * w, 0.75 * m_textHeight, rightCell);
        break;
    }
    case Member::UpcE:
        // Only the six middle digits are drawn, not the leading 0 or the check digit.
        half(1, 6, leftStart_, rightEnd_);
        break;
    }
}

}  // namespace marrowby
