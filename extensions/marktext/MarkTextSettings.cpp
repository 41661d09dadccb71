/*
 * Carries the mark text settings between the struct and one section of the default profile. A
 * single template walks the keys, and loading and saving each hand it a visitor, so both use the
 * same names and order. The field's type picks the overload that parses or formats it. Loading
 * fills the fields one by one, while saving gathers all the values first and writes them as one
 * batch.
 */
#include "extensions/marktext/MarkTextSettings.h"

#include <string_view>

#include "extensions/text/DefaultProfile.h"
#include "shell/settings/NumberText.h"

namespace marrowby {

namespace {

constexpr std::string_view kSection = "DefaultText";

// One key of the section and the field it holds, in the order of the file's keys.
template <class Settings, class Visit>
void VisitKeys(Settings& s, Visit&& visit) {
    // The fallbacks repeat the struct's initial values as text, so change both together. A new
    // field is neither loaded nor saved until it has a line here.
    visit("Height", s.Height, "10");
    visit("Width", s.Width, "6");
    visit("FAngle", s.FAngle, "0");
    visit("HItalic", s.HItalic, "0");
    visit("VItalic", s.VItalic, "0");
    visit("bEllipse", s.bEllipse, "0");
    visit("AlignType", s.AlignType, "0");
    visit("Directory", s.Directory, "0");
    visit("ExtendX", s.ExtendX, "50");
    visit("ExtendY", s.ExtendY, "50");
    visit("ColSpace", s.ColSpace, "1");
    visit("RowSpace", s.RowSpace, "1");
    visit("UpEllipse", s.UpEllipse, "0");
    visit("RadioX", s.RadioX, "10");
    visit("RadioY", s.RadioY, "10");
    visit("EllipseAngle", s.EllipseAngle, "180");
    visit("StartAngle", s.StartAngle, "0");
    visit("FontType", s.FontType, "0");
    visit("DefaultName", s.DefaultName, "Arial");
    visit("SecondName", s.SecondName, "");
    visit("TrueTypeName", s.TrueTypeName, "Arial");
    visit("ShxName", s.ShxName, "");
    visit("ShxBigName", s.ShxBigName, "");
}

void Parse(const std::string& text, double& field) { field = shell::ParseDouble(text); }
void Parse(const std::string& text, std::int32_t& field) { field = shell::ParseInt(text); }
// Parsed as a full int and then narrowed, so only values within 16 bits survive unchanged.
void Parse(const std::string& text, std::int16_t& field) { field = static_cast<std::int16_t>(shell::ParseInt(text)); }
void Parse(const std::string& text, std::string& field) { field = text; }

std::string Format(double value) { return DefaultProfile::FormatDouble(value); }
std::string Format(std::int32_t value) { return std::to_string(value); }
std::string Format(std::int16_t value) { return std::to_string(value); }
std::string Format(const std::string& value) { return value; }

}  // namespace

void MarkTextSettings::LoadDefaults() {
    DefaultProfile profile;
    profile.ProfileInit();
    VisitKeys(*this, [&](const char* key, auto& field, const char* fallback) {
        Parse(profile.ProfileGet(kSection, key, fallback), field);
    });
}

void MarkTextSettings::SaveDefaults() const {
    DefaultProfile::KeyValues values;
    // The object is const here, so Settings is deduced as const and the visitor cannot alter a
    // field.
    VisitKeys(*this, [&](const char* key, const auto& field, const char*) { values.emplace_back(key, Format(field)); });
    DefaultProfile profile;
    profile.ProfileInit();
    profile.ProfileWriteBatch(kSection, values);
}

}  // namespace marrowby
