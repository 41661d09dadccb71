#include "shell/localisation/TemplateDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOption>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/win/TextCodec.h"
#include "shell/localisation/ControlNumbers.h"

namespace shell {

namespace {

// Dialog units from the dialog's font: a quarter of the average character width across, an
// eighth of the character height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetricsF metrics(font);
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseWidth_ = metrics.horizontalAdvance(alphabet) / alphabet.size();
        baseHeight_ = metrics.height();
    }
    int Across(int units) const { return static_cast<int>(std::lround(units * baseWidth_ / 4)); }
    int Down(int units) const { return static_cast<int>(std::lround(units * baseHeight_ / 8)); }

private:
    double baseWidth_ = 6;
    double baseHeight_ = 13;
};

QWidget* MakeControl(const DialogControl& control, QWidget* parent) {
    switch (control.kind) {
    case ControlKind::Label:
    case ControlKind::RightLabel: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        if (control.kind == ControlKind::RightLabel) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(parent);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        return button;
    }
    case ControlKind::Edit:
        return new QLineEdit(parent);
    case ControlKind::ComboBox:
        return new QComboBox(parent);
    case ControlKind::CheckBox:
        return new QCheckBox(parent);
    case ControlKind::RadioButton:
        return new QRadioButton(parent);
    case ControlKind::GroupBox:
        return new QGroupBox(parent);
    case ControlKind::Slider:
        return new QSlider(Qt::Horizontal, parent);
    case ControlKind::ListView:
        return new QTableView(parent);
    case ControlKind::ListBox:
        return new QListWidget(parent);
    }
    return new QWidget(parent);
}

// A template's box was drawn for the old system's font and control faces; this font and this
// style's indicators and margins may need more room across. The window widens by at most this
// share, which holds every template's texts in English and Chinese at the default font.
constexpr double kMostGrowth = 1.5;

int TextWidth(const QWidget& control, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, control.fontMetrics().size(Qt::TextShowMnemonic, line).width());
    return widest;
}

// The pixels the text of the control lacks across, as its style lays the control out; 0 when the
// text fits or the control shows no text of its own.
int TextShortfall(QWidget& control) {
    QStyle* style = control.style();
    QString text;
    QRect room;
    if (auto* button = qobject_cast<QAbstractButton*>(&control);
        button && (qobject_cast<QPushButton*>(button) || qobject_cast<QCheckBox*>(button) ||
                   qobject_cast<QRadioButton*>(button))) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text = button->text();
        const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                                            : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                                  : QStyle::SE_PushButtonContents;
        room = style->subElementRect(contents, &option, button);
    } else if (auto* label = qobject_cast<QLabel*>(&control)) {
        if (label->wordWrap() || label->textFormat() != Qt::PlainText) return 0;
        text = label->text();
        room = label->contentsRect().adjusted(label->margin() + std::max(label->indent(), 0), 0, -label->margin(), 0);
    } else if (auto* group = qobject_cast<QGroupBox*>(&control)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = group->alignment();
        const QRect title = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        room = QRect(title.left(), 0, group->width() - title.left() * 2, 1);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        text = edit->displayText();
        // The line edit keeps 2 pixels each side of its text.
        const QMargins margins = edit->textMargins();
        room = style->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                   .adjusted(margins.left() + 2, 0, -margins.right() - 2, 0);
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        text = combo->currentText();
        room = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    if (text.isEmpty()) return 0;
    return std::max(0, TextWidth(control, text) - room.width());
}

// The room the screen of the window gives its frame, and the frame the window system draws around
// the window: the window's own once shown, before that another shown window's, its owner's first:
// the same system draws them all.
struct ScreenRoom {
    QRect available;
    QMargins frame;
};

ScreenRoom RoomFor(const QWidget& window) {
    ScreenRoom room;
    const QWidget* owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        room.available = screen->availableGeometry();
    const QWidget* framed = window.isVisible() ? &window : owner;
    if (!framed || !framed->isVisible()) framed = QApplication::activeWindow();
    if (!framed || !framed->isVisible())
        for (const QWidget* shown : QApplication::topLevelWidgets())
            if (shown->isVisible() && (shown->windowType() == Qt::Window || shown->windowType() == Qt::Dialog)) {
                framed = shown;
                break;
            }
    if (framed && framed->isVisible()) {
        const QRect outer = framed->frameGeometry();
        const QRect inner = framed->geometry();
        room.frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
    }
    return room;
}

}  // namespace

QSize LargestOnScreen(const QWidget& window) {
    const ScreenRoom room = RoomFor(window);
    return room.available.marginsRemoved(room.frame).size();
}

namespace {

// The frame moved as little as it takes to lie inside the room, its top-left corner first.
QRect Inside(QRect frame, const QRect& room) {
    frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
    frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    return frame;
}

}  // namespace

TemplateDialog::TemplateDialog(const ResourceCatalogue& resources, int templateNumber, QWidget* parent)
    : QDialog(parent), resources_(resources), templateNumber_(templateNumber) {}

bool TemplateDialog::Create() {
    if (created_) return false;
    const DialogTemplate* dialog = resources_.FindDialog(templateNumber_, win::SystemLanguageId());
    if (!dialog) return false;
    created_ = true;
    BuildControls(*dialog);
    OnInitDialog();
    if (GrowsToItsTexts()) GrowToTexts();
    if (isWindow()) FitToScreen();
    return true;
}

void TemplateDialog::BuildControls(const DialogTemplate& dialog) {
    const DialogUnits units(font());
    SetControlNumber(this, dialog.number);
    SetWindowText(this, dialog.caption);
    setFixedSize(units.Across(dialog.width), units.Down(dialog.height));
    for (const DialogControl& control : dialog.controls) {
        QWidget* widget = MakeControl(control, this);
        if (control.number != kUnnumberedControl) SetControlNumber(widget, control.number);
        SetWindowText(widget, control.text);
        int height = units.Down(control.height);
        // A combo box's template height is that of its dropped-down list: the box itself is as
        // high as its style draws it, or it would cover the controls below it.
        if (control.kind == ControlKind::ComboBox) height = std::min(height, widget->sizeHint().height());
        widget->setGeometry(units.Across(control.x), units.Down(control.y), units.Across(control.width), height);
    }
}

void TemplateDialog::GrowToTexts() {
    // One factor across for the whole window keeps the template's rows and columns lined up:
    // the most cramped text decides it.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    double factor = 1.0;
    for (QWidget* control : controls) {
        if (control->isHidden() || control->isWindow() || control->width() <= 0) continue;
        if (const int shortfall = TextShortfall(*control); shortfall > 0)
            factor = std::max(factor, static_cast<double>(control->width() + shortfall) / control->width());
    }
    factor = std::min(factor, kMostGrowth);
    if (factor <= 1.0) return;
    const auto across = [factor](int x) { return static_cast<int>(std::ceil(x * factor)); };
    for (QWidget* control : controls) {
        if (control->isWindow()) continue;
        const QRect place = control->geometry();
        control->setGeometry(across(place.left()), place.top(), across(place.right() + 1) - across(place.left()),
                             place.height());
    }
    const int grown = across(width()) - width();
    if (minimumWidth() == maximumWidth())
        setFixedWidth(width() + grown);
    else
        resize(width() + grown, height());
    // A window placed before it grew keeps its centre; one not placed is left to the platform.
    if (isWindow() && testAttribute(Qt::WA_Moved)) move(x() - grown / 2, y());
}

void TemplateDialog::FitToScreen() {
    const ScreenRoom room = RoomFor(*this);
    if (!room.available.isValid()) return;
    const QSize most = LargestOnScreen(*this);
    // A window laid out by hand is moved into its own scroll area when the screen is too small for
    // it: every control stays where the template put it and can be scrolled into view. A window
    // with a layout of its own is left to that layout.
    if ((width() > most.width() || height() > most.height()) && !layout()) {
        auto* contents = new QWidget;
        contents->setFixedSize(size());
        for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isWindow()) continue;
            const bool hidden = control->isHidden();
            control->setParent(contents);
            control->setHidden(hidden);
        }
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(contents);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        // The bar across takes room down, and the bar down room across, where the screen has it.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        int across = width();
        int down = height();
        if (across > most.width()) down += bar;
        if (down > most.height()) across += bar;
        setFixedSize(std::min(across, most.width()), std::min(down, most.height()));
    }
    if (testAttribute(Qt::WA_Moved)) {
        const QRect frame = Inside(QRect(pos(), size().grownBy(room.frame)), room.available);
        if (frame.topLeft() != pos()) move(frame.topLeft());
    }
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    if (!isWindow() && event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget* TemplateDialog::GetDlgItem(int controlNumber) const { return FindControl(this, controlNumber); }

void TemplateDialog::CenterWindow() {
    QRect area;
    if (const QWidget* owner = parentWidget()) {
        area = owner->window()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid()) return;
    const ScreenRoom room = RoomFor(*this);
    QRect frame(pos(), size().grownBy(room.frame));
    frame.moveCenter(area.center());
    // An owner larger than the screen, or partly off it, would take the window off the screen.
    if (room.available.isValid()) frame = Inside(frame, room.available);
    move(frame.topLeft());
}

}  // namespace shell
