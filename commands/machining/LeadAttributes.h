#pragma once
// The lead-line definition of one closed machining contour: sixteen text attributes ("Lead_*") on
// the entity's own attribute list, so that it travels with the project and the path can be rebuilt
// at any time, and the object-identifier link ("TECH_OID", "OID") of a contour item to its entity.
//
// Values are read as atoi and atof read them (leading blanks skipped, reading stops at the first
// character that is not part of the number); names match whatever their case and surrounding
// blanks, and the later of two entries of one name counts.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "shell/settings/IniFile.h"

#include "core/interfaces/ExternAttribInterface.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

// The lead values a path is built from: the operator's defaults (section AddInOutLead), then
// whatever the entity's attributes say.
struct LeadValues {
    int32_t valid = 0;
    int16_t inType = 1;
    double inArcSize = 2.0;
    double inLineLength = 2.0;
    double inAngle = 45.0;
    int16_t outType = 0;
    double outArcSize = 2.0;
    double outLineLength = 2.0;
    double outAngle = 45.0;
    int16_t startDir = 1;
    double overlap = 0.0;
    double knifeGap = 0.0;
    int16_t offsetType = 1;
    bool hasStartX = false;
    bool hasStartY = false;
    double startX = 0.0;
    double startY = 0.0;
};

// The whole set as the automatic calculation writes it.
struct LeadAttributeSet {
    double startX = 0.0;
    double startY = 0.0;
    int16_t startDir = 1;
    double overlap = 0.0;
    int16_t inType = 0;
    double inArcSize = 0.0;
    double inLineLength = 0.0;
    double inAngle = 0.0;
    int16_t outType = 0;
    double outArcSize = 0.0;
    double outLineLength = 0.0;
    double outAngle = 0.0;
    double knifeGap = 0.0;
    int16_t offsetType = 1;
    int16_t inOutType = 0;
};

// The ten lead values of section AddInOutLead of the library's settings (a missing key is created
// with its default text); valid, knife gap, offset type and start point take their fallbacks.
LeadValues ReadLeadDefaults();
// What ReadLeadDefaults reads, and the values the texts read give, for a caller that reads them
// together with other settings.
std::span<const shell::IniRead> LeadDefaultReads();
LeadValues LeadDefaultsFromText(std::span<const std::string> text);

// Overrides `values` by every Lead_* attribute of the list (Lead_nInOutType excepted, which only
// the drawing reads). An empty or missing list leaves Lead_Valid at 0.
void ReadLeadAttributes(IExternAttrib* attributes, LeadValues& values);

// Adds the sixteen attributes in their fixed order and formats (Lead_Valid is 1; the knife gap is
// written without its sign).
void WriteLeadAttributes(IExternAttrib* attributes, const LeadAttributeSet& set);

// Calls `visit` with every entry of the list in order, name and value trimmed of blanks.
void VisitLeadAttributes(IExternAttrib* attributes,
                         const std::function<void(std::string_view name, std::string_view value)>& visit);

// Whether an attribute name names the key, whatever its case.
bool IsLeadKey(std::string_view name, std::string_view key);

// The nesting role of the contour (the first Lead_nInOutType), or -1 without the attribute.
int32_t ReadInOutType(IExternAttrib* attributes);

// The link of a contour item to the entity it was made from.
inline constexpr char kTechOidGroup[] = "TECH_OID";
inline constexpr char kTechOidKey[] = "OID";

template <class Item>
void SetTechOid(Item& item, int32_t objectId) {
    item.SetParam(kTechOidGroup, kTechOidKey, std::to_string(objectId));
}

template <class Item>
int32_t GetTechOid(Item& item) {
    return shell::ParseInt(item.GetParam(kTechOidGroup, kTechOidKey, "1"));
}

}  // namespace kestrix
