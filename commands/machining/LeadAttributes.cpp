/*
 * Turns lead values into text attributes and back. Reading starts from values that already hold
 * the defaults from the settings, then walks the entity's list and lets each recognised name
 * overwrite its field, so an absent attribute leaves the default standing. The walk and the name
 * comparison are shared by the reader, the visitor and the search for the nesting role. Writing
 * runs the other way from a complete set, with a fixed number of decimals, so what is read back
 * later is the shortened value.
 */
#include "commands/machining/LeadAttributes.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/LibrarySettings.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace {

constexpr char kDefaultsSection[] = "AddInOutLead";

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Folds the letters A to Z only, so the result does not depend on the locale. Blanks count as
// characters, which is why the list walk trims names before they are compared.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Keeps the low 16 bits, so a number out of range wraps instead of being clamped: 65537 becomes 1.
int16_t ToShort(int32_t value) { return static_cast<int16_t>(value); }

// A 16-bit value that a foreign writer may have written as a real ("2.9" reads 2).
int16_t TruncatedShort(std::string_view text) {
    const double value = shell::ParseDouble(text);
    // The range is tested before the cast because converting a real that does not fit a 16-bit
    // integer is undefined. Infinities, NaN and magnitudes from 32768 upwards read 0; -2.9 reads
    // -2.
    return std::isfinite(value) && std::fabs(value) < 32768.0 ? static_cast<int16_t>(value) : int16_t{0};
}

// Stores one attribute into the field its name names; false for a name that is no lead key.
bool StoreLeadValue(std::string_view name, std::string_view text, LeadValues& v) {
    struct RealKey {
        const char* name;
        double LeadValues::*field;
    };
    // These names must agree with those in WriteLeadAttributes letter for letter,
    // Lead_fOutArcRaius included. Changing one side alone would make the reader pass over the
    // value and keep the default.
    static constexpr RealKey kReals[] = {
        {"Lead_fInArcRadius", &LeadValues::inArcSize},   {"Lead_fInLength", &LeadValues::inLineLength},
        {"Lead_fInAngle", &LeadValues::inAngle},         {"Lead_fOutArcRaius", &LeadValues::outArcSize},
        {"Lead_fOutLength", &LeadValues::outLineLength}, {"Lead_fOutAngle", &LeadValues::outAngle},
        {"Lead_fOverLapLength", &LeadValues::overlap},   {"Lead_fKnifeGapOffset", &LeadValues::knifeGap},
    };
    for (const RealKey& key : kReals) {
        if (!SameName(name, key.name)) continue;
        v.*key.field = shell::ParseDouble(text);
        return true;
    }
    struct ShortKey {
        const char* name;
        int16_t LeadValues::*field;
    };
    static constexpr ShortKey kShorts[] = {{"Lead_nInType", &LeadValues::inType},
                                           {"Lead_nOutType", &LeadValues::outType},
                                           {"Lead_nStartDir", &LeadValues::startDir}};
    for (const ShortKey& key : kShorts) {
        if (!SameName(name, key.name)) continue;
        v.*key.field = ToShort(shell::ParseInt(text));
        return true;
    }
    if (SameName(name, "Lead_Valid")) {
        v.valid = shell::ParseInt(text);
    } else if (SameName(name, "Lead_nOffsetType")) {
        v.offsetType = TruncatedShort(text);
    } else if (SameName(name, "Lead_nStartPoint_X")) {
        v.startX = shell::ParseDouble(text);
        // The flag tells a start coordinate read from the list from the 0.0 the field begins with.
        // X and Y are flagged apart, since either may be missing.
        v.hasStartX = true;
    } else if (SameName(name, "Lead_nStartPoint_Y")) {
        v.startY = shell::ParseDouble(text);
        v.hasStartY = true;
    } else {
        return false;
    }
    return true;
}

// Walks the list by index, calling `visit` with each trimmed name and its value.
template <class Visit>
void ForEachAttribute(IExternAttrib* attributes, Visit&& visit) {
    if (!attributes) return;
    LONG count = 0;
    Call(attributes, &IExternAttrib::get_Count, &count);
    for (LONG index = 0; index < count; ++index) {
        com::Bstr name;
        com::Bstr value;
        Call(attributes, &IExternAttrib::GetAttrib, index, name.Out(), value.Out());
        const std::string nameText = name.Utf8();
        // The name is a view into `nameText` and the value a temporary, so a visitor may use both
        // only during its call and must copy what it wants to keep.
        visit(Trimmed(nameText), value.Utf8());
    }
}

void Set(IExternAttrib* attributes, const char* name, const std::string& value) {
    Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(name).Get(), com::Bstr::FromUtf8(value).Get());
}

}  // namespace

std::span<const shell::IniRead> LeadDefaultReads() {
    // Static, because the returned span points into this array. The order is a contract with
    // LeadDefaultsFromText, which picks the texts by position: entry 3, InAngle, becomes real(3).
    static const shell::IniRead reads[] = {
        {kDefaultsSection, "InType", "0"},          {kDefaultsSection, "InArcRadius", "2.0"},
        {kDefaultsSection, "InLineLength", "2.0"},  {kDefaultsSection, "InAngle", "0.0"},
        {kDefaultsSection, "OutType", "0"},         {kDefaultsSection, "OutArcRadius", "2.0"},
        {kDefaultsSection, "OutLineLength", "2.0"}, {kDefaultsSection, "OutAngle", "0.0"},
        {kDefaultsSection, "StartDir", "1"},        {kDefaultsSection, "OverLapLength", "0.0"}};
    return reads;
}

// Needs at least ten texts in the order of LeadDefaultReads; the positions are not checked against
// the size of the span.
LeadValues LeadDefaultsFromText(std::span<const std::string> text) {
    const auto real = [&](int i) { return shell::ParseDouble(text[i]); };
    const auto whole = [&](int i) { return ToShort(shell::ParseInt(text[i])); };
    LeadValues v;
    v.inType = whole(0);
    v.inArcSize = real(1);
    v.inLineLength = real(2);
    v.inAngle = real(3);
    v.outType = whole(4);
    v.outArcSize = real(5);
    v.outLineLength = real(6);
    v.outAngle = real(7);
    v.startDir = whole(8);
    v.overlap = real(9);
    v.valid = 0;
    v.knifeGap = 0.0;
    v.offsetType = 1;
    return v;
}

LeadValues ReadLeadDefaults() { return LeadDefaultsFromText(LibrarySettings().ReadProfileStrings(LeadDefaultReads())); }

void ReadLeadAttributes(IExternAttrib* attributes, LeadValues& values) {
    // The false that StoreLeadValue returns for a foreign name is dropped, since other attributes
    // on the same list are no error.
    ForEachAttribute(attributes,
                     [&](std::string_view name, const std::string& value) { StoreLeadValue(name, value, values); });
}

void VisitLeadAttributes(IExternAttrib* attributes,
                         const std::function<void(std::string_view name, std::string_view value)>& visit) {
    ForEachAttribute(attributes, [&](std::string_view name, const std::string& value) { visit(name, Trimmed(value)); });
}

bool IsLeadKey(std::string_view name, std::string_view key) { return SameName(name, key); }

int32_t ReadInOutType(IExternAttrib* attributes) {
    int32_t type = -1;
    bool found = false;
    ForEachAttribute(attributes, [&](std::string_view name, const std::string& value) {
        // The walk cannot be stopped early, so `found` makes it ignore later entries. Here the
        // first entry counts, while ReadLeadAttributes lets the last one win: of "1" and then "2"
        // this gives 1.
        if (found || !SameName(name, "Lead_nInOutType")) return;
        type = shell::ParseInt(value);
        found = true;
    });
    return type;
}

// The start point keeps four decimals, the overlap three and the other reals two, so an arc size
// of 1.23456 is stored as 1.23.
void WriteLeadAttributes(IExternAttrib* attributes, const LeadAttributeSet& s) {
    const auto fixed = [](double value, int decimals) { return shell::FormatFixed(value, decimals); };
    Set(attributes, "Lead_nStartPoint_X", fixed(s.startX, 4));
    Set(attributes, "Lead_nStartPoint_Y", fixed(s.startY, 4));
    Set(attributes, "Lead_nStartDir", std::to_string(s.startDir));
    Set(attributes, "Lead_fOverLapLength", fixed(s.overlap, 3));
    Set(attributes, "Lead_Valid", "1");
    Set(attributes, "Lead_nInType", std::to_string(s.inType));
    Set(attributes, "Lead_fInArcRadius", fixed(s.inArcSize, 2));
    Set(attributes, "Lead_fInLength", fixed(s.inLineLength, 2));
    Set(attributes, "Lead_fInAngle", fixed(s.inAngle, 2));
    Set(attributes, "Lead_nOutType", std::to_string(s.outType));
    Set(attributes, "Lead_fOutArcRaius", fixed(s.outArcSize, 2));
    Set(attributes, "Lead_fOutLength", fixed(s.outLineLength, 2));
    Set(attributes, "Lead_fOutAngle", fixed(s.outAngle, 2));
    // A gap of -0.5 is stored as 0.50, so the sign cannot be recovered from the attribute.
    Set(attributes, "Lead_fKnifeGapOffset", fixed(std::fabs(s.knifeGap), 2));
    Set(attributes, "Lead_nOffsetType", std::to_string(s.offsetType));
    Set(attributes, "Lead_nInOutType", std::to_string(s.inOutType));
}

}  // namespace kestrix
