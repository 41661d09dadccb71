/*
 * Moves speed bands between the program settings and memory, and picks the values for a given
 * speed. One key table drives both reading and writing, so the stored names and the fields they
 * fill cannot drift apart. The count key decides how many bands are read; band keys at or past it
 * are ignored.
 */
#include "app/technics/raster/ScanBand.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/shell/program/ProgramSettings.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

// The ten keys of a band in their stored order, with the field each one fills.
struct BandKey {
    std::string_view name;
    // Each table entry sets just one of these two pointers; FieldOf takes the second whenever the
    // first is null.
    double ScanBand::*field = nullptr;
    double ScanBandValues::*value = nullptr;
};

constexpr std::array<BandKey, 10> kBandKeys = {{
    {"MinSpeed", &ScanBand::minSpeed, nullptr},
    {"MaxSpeed", &ScanBand::maxSpeed, nullptr},
    {"BufferLen", nullptr, &ScanBandValues::bufferLen},
    {"ChangeDirGap", nullptr, &ScanBandValues::changeDirGap},
    {"StartVel", nullptr, &ScanBandValues::startVel},
    {"Acc", nullptr, &ScanBandValues::acc},
    {"YSpeed", nullptr, &ScanBandValues::ySpeed},
    {"YAcc", nullptr, &ScanBandValues::yAcc},
    {"SFOffsetX", nullptr, &ScanBandValues::offsetX},
    {"SFOffsetY", nullptr, &ScanBandValues::offsetY},
}};

double& FieldOf(ScanBand& band, const BandKey& key) { return key.field ? band.*key.field : band.values.*key.value; }

// Prefix "A" and index 2 give "AMinSpeed_2".
std::string BandKeyName(std::string_view prefix, const BandKey& key, std::size_t index) {
    return std::string(prefix) + std::string(key.name) + "_" + std::to_string(index);
}

std::string CountKey(std::string_view prefix) { return std::string(prefix) + "CfgNumber"; }

// A damaged count must not make the program read millions of keys; no machine has more bands.
constexpr int32_t kMaxBands = 1000;

}  // namespace

std::vector<ScanBand> ReadScanBands(std::string_view section, std::string_view prefix) {
    const int32_t count = shell::ParseInt(orvane::ReadProfileString(section, CountKey(prefix), "0"));
    // A negative count gives no bands, and 5000 gives 1000.
    std::vector<ScanBand> bands(static_cast<std::size_t>(std::clamp(count, 0, kMaxBands)));
    for (std::size_t i = 0; i < bands.size(); ++i) {
        for (const BandKey& key : kBandKeys)
            FieldOf(bands[i], key) =
                shell::ParseDouble(orvane::ReadProfileString(section, BandKeyName(prefix, key, i), "0"));
    }
    return bands;
}

void WriteScanBands(std::string_view section, std::string_view prefix, const std::vector<ScanBand>& bands) {
    orvane::WriteProfileInt(section, CountKey(prefix), static_cast<int32_t>(bands.size()));
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // FieldOf returns a writable reference, so it needs a copy of the const band.
        ScanBand band = bands[i];
        for (const BandKey& key : kBandKeys)
            orvane::WriteProfileDouble(section, BandKeyName(prefix, key, i), FieldOf(band, key));
    }
}

ScanBandValues SelectScanBand(const std::vector<ScanBand>& bands, double speed, const ScanBandValues& defaults) {
    for (const ScanBand& band : bands) {
        // The upper limit is excluded, so with bands 0 to 100 and 100 to 200 a speed of 100 takes
        // the second. Where bands overlap, their order decides; one with equal limits covers
        // nothing.
        if (band.minSpeed <= speed && speed < band.maxSpeed) return band.values;
    }
    return defaults;
}

}  // namespace technics
