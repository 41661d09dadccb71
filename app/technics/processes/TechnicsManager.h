#pragma once
// The process types of the installation, the look-up of a layer's process type, and how much the
// work's process data has changed since its output data was written.
//
// A layer's process type is the first one whose code equals the layer's TechnicsMode in the
// settings twin, without regard to case. A section without TechnicsMode counts as holding the
// operation's default ("TECHNICS_ORVANE", or "TECHNICS_UNKOWN" in EnsureLayerTechnics); only a
// key present with an empty value gets that default written back.
//
// Change levels: 0 the output data file matches the work; 1 work settings to write to the twin;
// 2 the output data must be generated again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/Technics.h"

namespace technics {

inline constexpr int kOutputUpToDate = 0;
inline constexpr int kSettingsChanged = 1;
inline constexpr int kOutputChanged = 2;

class TechnicsManager {
public:
    TechnicsManager() = default;
    // Every process type is ended (Exit) and deleted.
    ~TechnicsManager();
    TechnicsManager(const TechnicsManager&) = delete;
    TechnicsManager& operator=(const TechnicsManager&) = delete;

    // Creates the configured process types: "CreateTechnicsCodeNumber" of the program settings'
    // section "Technics" (default "1", a 16-bit count n); for i below n "CreateTechnicsCodeName"
    // of section "CreateTechnicsCode_<i>" (default "TECHNICS_ORVANE"). An identifier of no
    // registered class creates nothing; duplicates are kept (look-ups find the first). Each new
    // one gets Init (i). Ends with MarkModified (0). Returns 1.
    int CreateTechnics();
    // Ends (Exit) and deletes every process type, in order.
    void DeleteAll();

    // The work's settings twin.
    void SetSettingsFile(std::string_view settingsFile) { settingsFile_ = settingsFile; }
    const std::string& GetSettingsFile() const { return settingsFile_; }

    // Ten empty values; values[0] = the layer's TechnicsNeedOutput (default "1"). When the layer's
    // process type exists, it is bound to the layer and fills the next values (true); else false.
    bool GetLayerSettings(std::int32_t layer, std::vector<std::string>& values);
    // Gives a layer without a process type (TechnicsMode missing or TECHNICS_UNKOWN) the default
    // one: "CreateTechnicsCodeDefaultMode" of section "Technics", replaced for a layer whose LAYER
    // GEO_TYPE is POINT, LINE or IMAGE by "CreateTechnicsCodeDefaultMode_<type>" (each defaulting
    // to "TECHNICS_UNKOWN"). That process type is bound to the item and writes its settings into
    // the layer's section. 1 when the layer has a process type afterwards (or had one), else 0.
    int EnsureLayerTechnics(kestrix::AttribTable& layerItem);
    // The layer's process type checks the items; true when it has none.
    bool CheckLayer(std::int32_t layer, kestrix::GeoEntityList& items);
    // The layer's process type turns the items into blocks appended to lists; true with no blocks
    // when the layer has no process type.
    bool GenerateLayer(std::int32_t layer, kestrix::GeoEntityList& items, OutputRecordLists& lists);

    // 0 sets the level to 0; any other level only raises it.
    void MarkModified(int level);
    int GetModifiedLevel() const { return changeLevel_; }

    const std::vector<std::unique_ptr<Technics>>& GetTechnics() const { return technics_; }
    // The first process type whose code equals mode without regard to case; none when no code does.
    Technics* FindTechnics(std::string_view mode) const;
    // The machine's coordinate systems, as the path generators read them.
    const MachineCoordSystems& CoordSystems() const { return GetMachineCoordSystems(); }

private:
    // The layer's TechnicsMode in the twin, with the default.
    std::string LayerMode(std::int32_t layer, std::string_view defaultMode) const;
    // The layer's process type bound to the layer; none when the layer has none.
    Technics* BoundLayerTechnics(std::int32_t layer);

    std::string settingsFile_;
    std::vector<std::unique_ptr<Technics>> technics_;
    int changeLevel_ = kOutputUpToDate;
};

}  // namespace technics
