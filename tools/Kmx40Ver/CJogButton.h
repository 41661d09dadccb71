#pragma once
// A jog button of the version tool: while the left mouse button holds it, its axis moves. A press
// sends Kmx50_control_func with the button's press code, and the end of the hold sends the stop
// code 12: the release, and also every way a hold can end without one (the mouse grab lost, the
// focus lost, the button hidden or destroyed), so that no axis keeps running. The button's own
// click goes no further than the button. Each button binds the library once more, as its own.
#include <QPushButton>

#include "tools/Kmx40Ver/Kmx50Binder.h"

namespace kmx40ver {

class CJogButton : public QPushButton {
public:
    static constexpr int kStopCode = 12;

    // kind 1 to 6: "Y+", "Y-", "X-", "X+", "Z+", "Z-".
    CJogButton(int kind, QWidget* parent, const std::filesystem::path& libraryFolder = {});
    ~CJogButton() override;

    int Kind() const { return kind_; }
    static int PressCode(int kind);
    static const char* Caption(int kind);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Send(int code);
    void EndHold();

    int kind_;
    bool held_ = false;
    Kmx50Binder binder_;
};

}  // namespace kmx40ver
