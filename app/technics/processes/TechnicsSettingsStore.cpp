/*
 * Moves settings values between memory and one of two stores, chosen when the object is
 * constructed: a section of a layer's ini file or a section of the program settings. The circle
 * speed table is a row count plus numbered rows, passed through the same single-value calls, so it
 * follows that choice too.
 */
#include "app/technics/processes/TechnicsSettingsStore.h"

#include <cmath>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/hooks/MachineSideHooks.h"
#include "shell/settings/IniFile.h"

namespace technics {

std::string SettingsStore::Read(std::string_view key, std::string_view defaultValue) const {
    return layer_ ? shell::ReadIniString(file_, section_, key, defaultValue)
                  : orvane::ReadProfileString(section_, key, defaultValue);
}

void SettingsStore::WriteInt(std::string_view key, std::int32_t value) const {
    if (layer_)
        shell::WriteIniLong(file_, section_, key, value);
    else
        orvane::WriteProfileLong(section_, key, value);
}

void SettingsStore::WriteDouble(std::string_view key, double value) const {
    if (layer_)
        shell::WriteIniDouble(file_, section_, key, value);
    else
        orvane::WriteProfileDouble(section_, key, value);
}

void SettingsStore::ReadCircleSpeeds(std::string_view prefix, std::vector<CircleSpeedRow>& rows) const {
    rows.clear();
    // A missing count reads as 0 and leaves the table empty; a negative one runs no loop. With
    // prefix C, row 2 comes from C2_MinR, C2_MaxR and C2_Speed.
    const std::int32_t count = shell::ParseInt(Read(std::string(prefix) + "Num", "0"));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string row = std::string(prefix) + std::to_string(i);
        rows.push_back({shell::ParseDouble(Read(row + "_MinR", "0")), shell::ParseDouble(Read(row + "_MaxR", "0")),
                        shell::ParseDouble(Read(row + "_Speed", "0"))});
    }
}

void SettingsStore::WriteCircleSpeeds(std::string_view prefix, const std::vector<CircleSpeedRow>& rows) const {
    // The count bounds what ReadCircleSpeeds takes: when three rows replace five, rows 3 and 4
    // stay stored but are not read.
    WriteInt(std::string(prefix) + "Num", static_cast<std::int32_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string row = std::string(prefix) + std::to_string(i);
        WriteDouble(row + "_MinR", rows[i].minR);
        WriteDouble(row + "_MaxR", rows[i].maxR);
        WriteDouble(row + "_Speed", rows[i].speed);
    }
}

double WorkSpeedFactor() {
    const double factor = GetMachineSideHooks().OffsetWorkSpeedPer();
    // Positive infinity would pass the comparison, so isfinite has to stop it.
    return std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

}  // namespace technics
