#pragma once
// A process type (technics): how the geometry of one layer becomes output blocks for one kind of
// machining (laser cut, engrave, grade engrave, hit points, pen or knife). The base fixes what
// every process type offers and does nothing itself; each process type sets its typeFlag, code
// and caption in its constructor and overrides the operations marked "process type".
//
// A process-type object serves every layer in turn: each call that works on a layer binds it to
// that layer first (BindLayer or BindLayerItem), and its fields then hold that layer's settings
// until the next binding. Program-wide settings live in the program settings' section named by
// the code; a layer's settings in section "TechnicsLayers_<layer>" of the work's settings twin.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/technics/records/OutputRecordList.h"
#include "commands/formats/model/AttribTable.h"
#include "commands/formats/model/ImportItems.h"

namespace shell {
class COptionPage;
}

namespace technics {

// Keys of a layer's section in the settings twin.
inline constexpr std::string_view kTechnicsModeKey = "TechnicsMode";
inline constexpr std::string_view kTechnicsNeedOutputKey = "TechnicsNeedOutput";

// "TechnicsLayers_<layer>".
std::string LayerSectionOf(std::int32_t layer);

class Technics {
public:
    Technics() = default;
    virtual ~Technics();
    Technics(const Technics&) = delete;
    Technics& operator=(const Technics&) = delete;

    // Process type: identity and program-wide settings (InitFromSettings). The index is the
    // factory's entry number. Base: 1.
    virtual int Init(int index);
    // Called before the object is deleted. 1.
    virtual int Exit();
    void BindLayer(std::string_view settingsFile, std::int32_t layer);
    // Binds to the layer of the item (its colour) and copies the item's attributes, upper-cased.
    void BindLayerItem(std::string_view settingsFile, const kestrix::AttribTable& layerItem);
    // Process type: reads the bound layer's settings and fills entries 1 to 3 for the layer
    // panel's Mode, Speed and Power columns. Base: 1.
    virtual int FormatValues(std::vector<std::string>& values);
    // Process type: load and store the program-wide settings. Base: 1.
    virtual int ReadGlobalSettings();
    virtual int WriteGlobalSettings();
    // Process type: a new settings page for the machine options, with its dialog template
    // number. Base: none.
    virtual std::unique_ptr<shell::COptionPage> CreateParameterPage(int& templateId);
    // A new layer starts from the program-wide settings: ReadGlobalSettings, then
    // WriteLayerSettings. 1.
    int InitLayerSettings();
    // Process type: the bound layer's section of the settings twin into the fields, and back
    // (with TechnicsMode = code). Base: 1.
    virtual int ReadLayerSettings();
    virtual int WriteLayerSettings();
    // Process type: the layer's dialog; on OK writes the layer settings; the dialog's result.
    // Base: 0.
    virtual std::int16_t EditModal();
    // Process type: the layer's items become blocks appended to lists; 0 on failure, which
    // stops the whole output. Base: 1, nothing appended.
    virtual int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists);
    // 1 in the base and every process type.
    virtual int CheckLayerItems(kestrix::GeoEntityList& items);

    // Kept by every process type without effect: they answer 1.
    int ReservedA(std::vector<std::string>&) { return 1; }
    int ReservedB() { return 1; }
    int ReservedC(std::int32_t, std::int32_t) { return 1; }
    int ReservedD(std::string_view, std::int32_t) { return 1; }
    int ReservedE(std::string_view, std::string_view, std::string_view) { return 1; }

    // 1 cut, 2 engrave, 8 grade engrave, 4 hit point, 8192 pen; 0 in the base.
    std::int32_t typeFlag = 0;
    // The process-type identifier, also its program-settings section.
    std::string code;
    std::string caption = "未知";
    // TechnicsCfgType.
    std::int32_t cfgType = 0;
    // The settings twin and the layer it is bound to.
    std::string settingsFile;
    std::int32_t layer = -1;
    // The bound layer item's attributes.
    kestrix::AttribTable layerParams;
    // The coordinate system it plans for: the first header word of every block it builds.
    std::int16_t coordSystemId = 0;

protected:
    // What Init of every process type does: from its program-settings section
    // "CreateTechnicsCodeName" (default "无名") into caption, "TechnicsCfgType" ("0") into cfgType,
    // its coordinate-system key ("0") into coordSystemId; then the caption of string captionText;
    // then ReadGlobalSettings. 1.
    int InitFromSettings(std::string_view coordSystemKey, int captionText);
    // The bound layer's section of the settings twin.
    std::string LayerSection() const { return LayerSectionOf(layer); }
    // TechnicsMode = code in the bound layer's section.
    void WriteTechnicsMode() const;
};

}  // namespace technics
