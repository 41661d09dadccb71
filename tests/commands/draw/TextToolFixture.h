#pragma once
// The text tools' tests: the drawing tools' application with SHX fonts written into the data
// folder's "shx" folder and the outline service handed to the application, so that the core lays
// out SHX text with them. Texts are built from character codes in one SHX style.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "commands/draw/ShxExternObj.h"
#include "commands/draw/text/TextDialogs.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/win/DataFolder.h"
#include "shell/localisation/TemplateDialog.h"
#include "tests/commands/draw/DrawingToolFixture.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"

namespace kestrix_test {

// The fixture fonts, one unit high:
//   "small" (a small font): A a vertical stroke, B one down, C a horizontal stroke, D and E an L, O a full
//   circle, the space a pen-up move that draws nothing;
//   "big" (a big font): A a three-stroke hook, 0xD6D0 an L upside down;
//   "bigtoo" (a second big font, for the lists).
inline const std::vector<shx_test::TestShape> kSmallShapes = {
    {0x41, {0x14}},       {0x42, {0x1C}},       {0x43, {0x10}},
    {0x44, {0x14, 0x10}}, {0x45, {0x14, 0x10}}, {0x4F, {0x0A, 0x01, 0x00}},
    {0x20, {0x02, 0x10}},
};
inline const std::vector<shx_test::TestShape> kBigShapes = {{0x41, {0x10, 0x14, 0x18}}, {0xD6D0, {0x14, 0x10}}};

// What the operator puts into the "Edit text" or "Text Edit" window.
struct TextWindowAnswer {
    QString text;
    bool trueType = false;
    QString height = QStringLiteral("10");
    QString space = QStringLiteral("2");
    QString trueTypeFont = QStringLiteral("DejaVu Sans");
    QString smallFont = QStringLiteral("small");
    QString bigFont = QStringLiteral("big");
};

template <class Widget>
Widget* ControlOf(QDialog& dialog, int number) {
    return qobject_cast<Widget*>(static_cast<shell::TemplateDialog&>(dialog).GetDlgItem(number));
}

// Picks the item as a person would, so that the window hears of it.
inline void Choose(QComboBox* list, const QString& item) {
    ASSERT_TRUE(list);
    const int index = list->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

inline void FillTextWindow(QDialog& dialog, const TextWindowAnswer& answer) {
    ControlOf<QLineEdit>(dialog, 344)->setText(answer.height);
    ControlOf<QLineEdit>(dialog, 348)->setText(answer.space);
    ControlOf<QLineEdit>(dialog, 340)->setText(answer.text);
    ControlOf<QAbstractButton>(dialog, answer.trueType ? 308 : 310)->click();
    if (answer.trueType) {
        Choose(ControlOf<QComboBox>(dialog, 352), answer.trueTypeFont);
    } else {
        Choose(ControlOf<QComboBox>(dialog, 313), answer.smallFont);
        Choose(ControlOf<QComboBox>(dialog, 315), answer.bigFont);
    }
}

class TextToolFixture : public DrawingToolFixture {
protected:
    // The next window is filled and closed with OK.
    static void AnswerTextWindow(const TextWindowAnswer& answer) {
        ui::ModalScript::Instance().Answer(IDOK, [answer](QDialog& dialog) {
            FillTextWindow(dialog, answer);
            ControlOf<QAbstractButton>(dialog, 1)->click();
        });
    }

    // The prompts asked so far, as (kind, text) pairs: "box: ..." or "window: ...".
    static std::vector<std::string> Asked() {
        std::vector<std::string> asked;
        for (const auto& prompt : ui::ModalScript::Instance().Asked())
            asked.push_back((prompt.kind == ui::AskedPrompt::Kind::Dialog ? "window: " : "box: ") +
                            prompt.text.toStdString());
        return asked;
    }

    void SetUp() override {
        DrawingToolFixture::SetUp();
        std::filesystem::create_directories(ShxFolder());
        WriteFont("small", kestrix::ShxFontKind::Shapes, kSmallShapes);
        WriteFont("big", kestrix::ShxFontKind::BigFont, kBigShapes);
        WriteFont("bigtoo", kestrix::ShxFontKind::BigFont, kBigShapes);
        service_ = com::MakeObject<kestrix::ShxExternObj>();
        com::ComPtr<ISystemEnvironment> environment;
        ASSERT_EQ(app_->GetSystemEnvironment(environment.Put()), S_OK);
        ASSERT_EQ(environment->put_ExternShxCalObj(service_.As<IUxExternObj>().Get()), S_OK);
    }

    static std::filesystem::path ShxFolder() { return win::DataFolder() / "shx"; }

    static void WriteFont(const std::string& title, kestrix::ShxFontKind kind,
                          const std::vector<shx_test::TestShape>& shapes,
                          const std::filesystem::path& folder = ShxFolder()) {
        shx_test::WriteBytes(folder / (title + ".shx"), shx_test::FontFileBytes(kind, shapes, {}));
    }

    static com::ComPtr<IUxShxTextStyle> ShxStyle(const char16_t* main, const char16_t* sub, double height = 10.0,
                                                 double space = 2.0) {
        auto style = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
        EXPECT_EQ(style->SetShxFontName(com::Bstr(main), com::Bstr(sub)), S_OK);
        style.As<IUxTextStyle>()->put_FontHeight(height);
        style.As<IUxTextStyle>()->put_FontSpace(space);
        return style;
    }

    // A text of the codes in the small and big fixture fonts, at the point or along the curve, with
    // the given curve parameters (0 for every character when none are given).
    static com::ComPtr<IUxDbText> MakeText(const std::vector<LONG>& codes, IUxGeEntity2d* anchor,
                                           const std::vector<double>& params = {}) {
        auto text = Make<IUxDbText>(CLSID_UxDbText);
        for (size_t i = 0; i < codes.size(); ++i) {
            auto item = Make<IUxCharItem>(CLSID_UxCharItem);
            item->put_CharItem(codes[i]);
            item->put_TextStyle(ShxStyle(u"small", u"big").As<IUxTextStyle>().Get());
            item->put_ParamOnCurve(i < params.size() ? params[i] : 0.0);
            text->Add(item.Get());
        }
        text.As<IUxDbEntity>()->put_Geometry(anchor);
        return text;
    }

    LONG AddText(const std::vector<LONG>& codes, XY at, IUxLayer* layer = nullptr) {
        const auto text = MakeText(codes, Point(at).As<IUxGeEntity2d>().Get());
        return AddEntity(text.As<IUxDbEntity>().Get(), layer ? layer : open_.Get());
    }

    com::ComPtr<IUxDbText> TextOf(LONG id) { return Entity(id).As<IUxDbText>(); }

    std::vector<LONG> CodesOf(LONG id) { return kestrix::CharacterCodesOf(TextOf(id).Get()); }
    std::vector<double> ParamsOf(LONG id) { return kestrix::CurveParamsOf(TextOf(id).Get()); }

    com::ComPtr<kestrix::ShxExternObj> service_;
};

}  // namespace kestrix_test
