#pragma once
// The real attribute bar on an offscreen frame, for the pages of the entities that edit themselves
// (barcodes, mark text): binding, reading the rows back by page and code, and typing into a row as
// the operator would.
#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "extensions/attribbar/AttribListEditors.h"
#include "extensions/attribbar/UxAttribEditManager.h"
#include "platform/com/Bstr.h"

namespace testing_support {

class RealAttribBar {
public:
    RealAttribBar() {
        static int argc = 1;
        static char name[] = "attribute_bar_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        frame_ = std::make_unique<QMainWindow>();
        frame_->resize(600, 700);
        LONG made = 0;
        manager->Create(reinterpret_cast<OLE_HANDLE>(static_cast<QWidget*>(frame_.get())), 250, 600, 7616, 0, &made);
    }
    ~RealAttribBar() {
        // Dropping the binding breaks the cycle of the entity holding the bar that holds it.
        manager->DeleteAllPage();
        manager = nullptr;
        frame_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RealAttribBar(const RealAttribBar&) = delete;
    RealAttribBar& operator=(const RealAttribBar&) = delete;

    void Bind(IUxAttribEdit* edited) { manager->SetUxAttribObjectID(edited); }

    // The page codes in the order of their tabs, of those the barcode entities and the mark text
    // fill.
    std::vector<std::string> PageOrder() const {
        std::vector<std::string> order;
        for (int i = 0; i < manager->Bar()->PageCount(); ++i) {
            std::string code = "?";
            for (const char* known :
                 {"COMMON", "BARCODE", "VARIANTPAGE", "TEXTCONTEXT", "ARRAYPAGE", "VARIANTTEXTPAGE"})
                if (manager->PageList(known) == manager->Bar()->Page(i)) code = known;
            order.push_back(code);
        }
        return order;
    }
    std::vector<std::string> Codes(const char* page) const {
        std::vector<std::string> codes;
        if (const attribbar::CAttribList* list = manager->PageList(page))
            for (int row = 0; row < list->Count(); ++row)
                if (!list->Item(row).code.isEmpty()) codes.push_back(list->Item(row).code.toStdString());
        return codes;
    }
    // Each row as "title PAGE", "CODE=value" or, for a choice, "CODE=value of N".
    std::vector<std::string> Rows(const char* page) const {
        std::vector<std::string> rows;
        if (const attribbar::CAttribList* list = manager->PageList(page))
            for (int row = 0; row < list->Count(); ++row) {
                const attribbar::CAttribItem& item = list->Item(row);
                if (item.kind == attribbar::ItemTitle) {
                    rows.push_back(std::string("title ") + page);
                    continue;
                }
                std::string text = item.code.toStdString() + "=" + item.value.toStdString();
                if (item.kind == attribbar::ItemList) text += " of " + std::to_string(item.choices.size());
                rows.push_back(text);
            }
        return rows;
    }
    std::string Value(const std::string& page, const std::string& code) const {
        com::Bstr value;
        manager->GetAttribValue(com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get(), value.Out());
        return value.Utf8();
    }
    std::string ActivePage() const {
        com::Bstr page;
        manager->GetActivePage(page.Out());
        return page.Utf8();
    }
    // "PAGE/CODE" of the page's selected row.
    std::string ActiveAttrib(const char* page) const {
        const attribbar::CAttribList* list = manager->PageList(page);
        if (!list || list->SelectedRow() < 0) return "<none>";
        return std::string(page) + "/" + list->Item(list->SelectedRow()).code.toStdString();
    }
    // Puts a value in the row without reporting it, as the operator's typing leaves it before
    // the edited object answers.
    void Show(const std::string& page, const std::string& code, const std::string& value) {
        manager->SetAttribValue(com::Bstr::FromUtf8(page).Get(), com::Bstr::FromUtf8(code).Get(),
                                com::Bstr::FromUtf8(value).Get());
    }
    // Selects the page's tab, presses the row's value cell and types the value with Enter; false
    // when no edit box opened.
    bool Type(const char* page, const char* code, const char* value) {
        frame_->show();
        manager->SetActivePage(com::Bstr::FromUtf8(page).Get());
        attribbar::CAttribList* list = manager->PageList(page);
        QApplication::processEvents();
        list->viewport()->grab();
        const int row = list->FindItem(code);
        const QRect r = list->RowRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->Divider() + 10, r.center().y()));
        QWidget* box = list->EditBox();
        if (!box) return false;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, value);
        QTest::keyClick(box, Qt::Key_Return);
        return true;
    }

    com::ComPtr<attribbar::UxAttribEditManager> manager = com::MakeObject<attribbar::UxAttribEditManager>();

private:
    std::unique_ptr<QMainWindow> frame_;
};

}  // namespace testing_support
