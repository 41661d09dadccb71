#pragma once
// The small progress window of the screen: a caption that carries the percentage done, a text
// area, a bar and a cancel button without a label, always on top. The screen runs on the
// user-interface thread, so the window pumps the thread's events itself (PumpMessages) and the
// screen reads Cancelled() after each step. Its place on the screen is kept in "halftone.ini" of
// the data folder, section "Settings", keys "X" and "Y".
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace halftone {

class CHalftoneProgressWnd : public QWidget {
public:
    static constexpr int kCancelButton = 10;
    static constexpr int kTextArea = 11;
    static constexpr int kProgressBar = 12;
    static constexpr int kWidth = 390;
    static constexpr int kHeight = 130;

    CHalftoneProgressWnd();
    // DestroyProgress: the place is saved first.
    ~CHalftoneProgressWnd() override;

    // Builds and shows the window at its saved place (centred when that lies off the screen).
    // The parent only keeps the window in front of it; false when the window cannot be made.
    bool Create(QWidget* parent, const QString& caption, bool smooth);
    void SetRange(int lower, int upper, int step);
    // The previous step.
    int SetStep(int step);
    void StepIt();
    void SetPos(int position);
    // Dispatches the waiting events until none is left or the operator has cancelled; an Escape
    // key cancels when asked. A request to quit stays queued for the main loop.
    void PumpMessages(bool cancelOnEscape);
    void OnCancel();
    void Show();
    void Hide();
    void DestroyProgress();

    bool Cancelled() const { return cancelled_; }
    int Position() const { return position_; }
    static QString ProfileFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutControls(int lines, int width);
    void RestorePosition();
    void SavePosition();

    bool created_ = false;
    bool cancelled_ = false;
    bool escapeCancels_ = false;
    int position_ = 0;
    int lastPercent_ = 0;
    int step_ = 1;
    int upper_ = 100;
    int lower_ = 0;
    int textLines_ = 4;
    QString title_ = QStringLiteral("Calculating data");
    QString cancelLabel_;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace halftone
