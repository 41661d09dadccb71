#pragma once
// The process types the installation can configure, by identifier. Each class registers itself
// under its identifier when it is built into the program; an identifier whose class is not
// registered creates nothing, like an identifier outside the five.
#include <array>
#include <memory>
#include <string_view>

#include "app/technics/processes/Technics.h"

namespace technics {

inline constexpr std::string_view kTechnicsOrvane = "TECHNICS_ORVANE";
inline constexpr std::string_view kTechnicsLaserEngrave = "TECHNICS_LASERENGRAVE";
inline constexpr std::string_view kTechnicsLaserHitPoint = "TECHNICS_LASERHITPOINT";
inline constexpr std::string_view kTechnicsLaserGradeEngrave = "TECHNICS_LASERGRADEENGRAVE";
inline constexpr std::string_view kTechnicsPenCut = "TECHNICS_PENCUT";
// A layer without a process type, spelled as the settings store it; no object of it exists.
inline constexpr std::string_view kTechnicsUnknown = "TECHNICS_UNKOWN";

// The five identifiers in the order in which an identifier is compared with them.
inline constexpr std::array<std::string_view, 5> kTechnicsIdentifiers = {
    kTechnicsOrvane, kTechnicsLaserEngrave, kTechnicsLaserHitPoint, kTechnicsLaserGradeEngrave, kTechnicsPenCut};

using TechnicsCreator = std::unique_ptr<Technics> (*)();

// Makes creator the class of one of the five identifiers (compared without regard to case); a
// null creator removes it. Returns the creator it replaces; null as well for an identifier
// outside the five, which registers nothing.
TechnicsCreator RegisterTechnicsClass(std::string_view identifier, TechnicsCreator creator);

// A new process type of the identifier's class; null when the identifier is none of the five or
// its class is not registered.
std::unique_ptr<Technics> CreateTechnicsOfType(std::string_view identifier);

}  // namespace technics
