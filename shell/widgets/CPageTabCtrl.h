#pragma once
// A tab control that hosts up to 16 option pages: pages are added first, then created together
// as children of the control with one tab each; a click on a tab shows its page. Keyboard tab
// changes move the tab only, not the page.
#include <array>
#include <string>

#include "shell/widgets/TabControl.h"

namespace shell {

class COptionPage;

class CPageTabCtrl : public TabControl {
public:
    static constexpr int kMaxPages = 16;

    explicit CPageTabCtrl(QWidget* parent = nullptr);

    // 0 when 16 pages are held already (nothing changes), else 1. Nothing is created yet.
    int AddPage(const std::string& caption, COptionPage* page, int templateNumber);
    // Creates every page from its template as a child of the control with its tab, then shows
    // page 0 and hides the others. False, and nothing made, while no page was added.
    bool CreatePages();
    // The previous current index, or -1 for an index outside the pages.
    int SelectPage(int index);

    int PageCount() const { return count_; }
    // The size the control needs to show every created page whole, with the margin it leaves
    // between a page and its own edges.
    QSize PagesExtent() const;
    int CurrentPage() const { return current_; }
    COptionPage* Page(int index) const;
    // The template number given with the page; 0 for an index without a page.
    int PageTemplate(int index) const;

private:
    void TabClicked(int index);
    void ShowOnly(int index);

    std::array<std::string, kMaxPages> captions_;
    std::array<COptionPage*, kMaxPages> pages_{};
    std::array<int, kMaxPages> templates_{};
    int count_ = 0;
    int current_ = 0;
    bool created_ = false;
};

}  // namespace shell
