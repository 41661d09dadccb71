#pragma once
// The font manager of mark text: the TrueType engine (index 0) and the SHX engine (index 1), and
// the engine, face and big font a text draws with. The layout makes one for every regeneration,
// so that a font copied into the folder or installed since the last one is seen.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extensions/text/FontEngine.h"

class QWidget;

namespace marrowby {

class CFontManager {
public:
    // The TrueType engine, then the SHX engine; face "Arial", no big font, engine 0.
    CFontManager();
    // Over engines of the caller's (tests), in engine-index order.
    explicit CFontManager(std::vector<std::unique_ptr<CFontEngine>> engines);
    ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // Stores the three values and hands the names to the engine; an index outside the engines
    // changes nothing.
    void SetFont(std::int32_t engineIndex, const std::string& face, const std::string& bigFont);
    BOOL GetFont(std::int32_t& engineIndex, std::string& face, std::string& bigFont) const;
    // The character's outline through the current engine with the stored font. TRUE also when the
    // character has no outline (*outline stays null); FALSE when the engine answered FALSE, with
    // the reason in LastError.
    BOOL GetCharOutline(std::string_view character, ISet** outline);
    // FALSE with count 0 for an engine index outside the engines.
    BOOL GetFontCount(std::int32_t engineIndex, std::int32_t listFlag, std::int32_t& count);
    // TRUE whatever the engine answered; FALSE for an engine index outside the engines.
    BOOL GetFontName(std::int32_t engineIndex, std::int32_t listFlag, std::int32_t index, std::string& name);
    // Runs the font dialog (template 203) preset with the current values: 1 with the dialog's
    // three values taken over on OK, 2 with nothing changed on Cancel.
    int SelectFontDialog(QWidget* parent = nullptr);

    // Why the current engine's last outline failed.
    const std::string& LastError() const;
    std::int32_t EngineCount() const { return static_cast<std::int32_t>(engines_.size()); }
    CFontEngine* Engine(std::int32_t index) const;

private:
    std::vector<std::unique_ptr<CFontEngine>> engines_;
    std::int32_t currentEngine_ = 0;
    std::string face_ = "Arial";
    std::string bigFont_;
};

}  // namespace marrowby
