/*
 * Builds a form over a private copy of the machine parameters, in which a parameter's key ties a
 * widget to its value. The constructor adds the rows to fields_, shows values_ in them and lets
 * SelectLists set the drop-down lists. The pulse calculator writes its inputs straight into
 * values_ and its quotient into an edit field. OK moves the fields into values_ through Take; the
 * caller then copies Values() back, so Cancel changes nothing outside.
 */
#include "tools/Pellow/CMachineSetDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/ModalRunner.h"
#include "tools/Pellow/CPulseCalcDlg.h"

namespace pellow {
namespace {

// The item's index is the stored value: 0 is negative, 1 positive. For X and Y, MotionLines sends
// 0 when the direction is 0 and the axis range in pulses otherwise, so the order of the items must
// stay.
const QStringList kDirections = {QStringLiteral("负"), QStringLiteral("正")};

// How a stored list value outside its items opens: the item then selected (-1 none) and the text.
struct ListOpening {
    const char* key;
    int fallbackItem;
    const char* message;
};
// SelectLists uses List(key) for these rows without a null test, so a key added here needs a list
// that the constructor has added.
constexpr ListOpening kListOpenings[] = {
    {"XOrgDir", -1, "请重新选定X轴回原点方向！"},   {"YOrgDir", 0, "请重新选定Y轴回原点方向！"},
    {"ZOrgDir", -1, "请重新选定Z轴回原点方向！"},   {"PowerMode", 1, "请重新选定激光模式！"},
    {"LaserOutPos", 0, "请重新选定激光光路位置！"}, {"LevelIn", 0, "请重新选定原点限位的有效电平！"},
    {"PowOnSave", -1, "请重新设定激光水保护！"},    {"PulseLogic", -1, "请重新设定脉冲逻辑！"},
    {"PulseMode", -1, "请重新设定脉冲模式！"},      {"PowerDownSave", -1, "请重新确定是否允许断点续雕功能！"},
};

struct AxisKeys {
    const char* name;
    const char* range;
    const char* direction;
    const char* pulsesPerMm;
    const char* distance;
    const char* pulses;
};
constexpr AxisKeys kAxes[] = {
    {"X", "XAxisRange", "XOrgDir", "XPulsePmm", "DisX", "PulseX"},
    {"Y", "YAxisRange", "YOrgDir", "YPulsePmm", "DisY", "PulseY"},
    {"Z", "ZAxisRange", "ZOrgDir", "ZPulsePmm", "DisZ", "PulseZ"},
};

struct SpeedRow {
    const char* label;
    const char* xy;
    const char* z;
};
constexpr SpeedRow kSpeeds[] = {
    {"起跳速度", "XyStartSpd", "ZStartSpd"}, {"回原点速度", "XyOrgSpd", "ZOrgSpd"},
    {"手动移动速度慢", "XyHspL", "ZHspL"},   {"手动移动速度快", "XyHspF", "ZHspF"},
    {"加工加速度", "XyAcc", "ZAcc"},         {"加工加加速度", "XyJAcc", "ZJAcc"},
    {"空程速度", "XyMoveSpd", nullptr},
};

QFormLayout* Group(QLayout& into, const QString& title) {
    auto* group = new QGroupBox(title);
    auto* form = new QFormLayout(group);
    into.addWidget(group);
    return form;
}

}  // namespace

CMachineSetDlg::CMachineSetDlg(const SysParams& params, QWidget* parent) : QDialog(parent), values_(params) {
    setWindowTitle(QStringLiteral("机器设置"));
    auto* layout = new QVBoxLayout(this);
    auto* axes = new QHBoxLayout;
    layout->addLayout(axes);
    for (int axis = 0; axis < 3; ++axis) {
        const AxisKeys& keys = kAxes[axis];
        QFormLayout* form = Group(*axes, QString::fromLatin1(keys.name));
        fields_.AddField(*form, QStringLiteral("[幅面]"), keys.range);
        fields_.AddList(*form, QStringLiteral("[原点方向]"), keys.direction, kDirections);
        fields_.AddField(*form, QStringLiteral("[当量脉冲]"), keys.pulsesPerMm);
        auto* calculator = new QPushButton(QStringLiteral("..."));
        form->addRow(calculator);
        // The axis is captured by value, because the click comes after the loop variable is gone.
        connect(calculator, &QPushButton::clicked, this, [this, axis] { OpenCalculator(axis); });
    }
    auto* speeds = new QHBoxLayout;
    layout->addLayout(speeds);
    QFormLayout* xy = Group(*speeds, QStringLiteral("X/Y"));
    QFormLayout* z = Group(*speeds, QStringLiteral("Z"));
    for (const SpeedRow& row : kSpeeds) {
        fields_.AddField(*xy, QString::fromUtf8(row.label), row.xy);
        if (row.z) fields_.AddField(*z, QString::fromUtf8(row.label), row.z);
    }
    QFormLayout* laser = Group(*layout, QStringLiteral("激光"));
    // The item's index is stored as it is, and LaserMode in the settings writer translates it, for
    // example 1 (analogue) to 0. Reordering the items would change the mode that is sent.
    fields_.AddList(*laser, QStringLiteral("激光模式"), "PowerMode",
                    {QStringLiteral("PWM"), QStringLiteral("模拟量"), QStringLiteral("双通道")});
    fields_.AddField(*laser, QStringLiteral("工作PWM频率"), "PWMFreq");
    fields_.AddField(*laser, QStringLiteral("预热PWM频率"), "PWM2Freq");
    fields_.AddField(*laser, QStringLiteral("预热功率"), "PWM2Pow");
    fields_.AddList(*laser, QStringLiteral("飞行光路位置"), "LaserOutPos",
                    {QStringLiteral("右上"), QStringLiteral("左上"), QStringLiteral("左下"), QStringLiteral("右下")});
    fields_.AddField(*laser, QStringLiteral("功率补偿"), "PowerCompensate");
    fields_.AddList(*laser, QStringLiteral("激光水保护"), "PowOnSave",
                    {QStringLiteral("水保护无效"), QStringLiteral("水保护有效")});
    QFormLayout* other = Group(*layout, QStringLiteral("其它"));
    fields_.AddList(*other, QStringLiteral("原点限位电平"), "LevelIn",
                    {QStringLiteral("低电平有效"), QStringLiteral("高电平有效")});
    fields_.AddList(*other, QStringLiteral("断点续雕"), "PowerDownSave",
                    {QStringLiteral("无效"), QStringLiteral("有效")});
    fields_.AddField(*other, QStringLiteral("断点精度(ms)"), "Savetime");
    fields_.AddList(*other, QStringLiteral("脉冲逻辑"), "PulseLogic",
                    {QStringLiteral("上升沿"), QStringLiteral("下降沿")});
    fields_.AddList(*other, QStringLiteral("脉冲模式"), "PulseMode",
                    {QStringLiteral("脉冲+方向"), QStringLiteral("双脉冲")});
    fields_.AddCheck(*other, QStringLiteral("开机回原点"), "XYOrgFlag");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMachineSetDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMachineSetDlg::reject);
    fields_.Show(values_);
    SelectLists();
}

// Works in two passes: first the stored values select what they can, then the table settles the
// rest. With three laser modes a stored PowerMode of 3 is out of range, so the list is cleared to
// -1, then gets item 1 and its message is shown; an XOrgDir of 5 stays unselected. values_ itself
// is not changed here.
void CMachineSetDlg::SelectLists() {
    for (const ParamSpec& spec : ParamTable()) {
        QComboBox* list = fields_.List(spec.key);
        if (!list) continue;
        const int value = values_.Int(spec.key);
        list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
    }
    for (const ListOpening& opening : kListOpenings) {
        QComboBox* list = fields_.List(opening.key);
        if (list->currentIndex() >= 0) continue;
        list->setCurrentIndex(opening.fallbackItem);
        ShowParamMessage(this, opening.message);
    }
}

// The axis indexes kAxes unchecked, so it must be 0 to 2. Distance and pulses go straight into
// values_, but the quotient goes into the edit field, where the operator can still change it
// before OK range-checks it. 1000 pulses over 3 mm show as 333.333333333333, which is 15
// significant digits.
void CMachineSetDlg::OpenCalculator(int axis) {
    const AxisKeys& keys = kAxes[axis];
    CPulseCalcDlg calculator(values_.Real(keys.distance), values_.Int(keys.pulses), this);
    if (ui::RunModal(calculator) != QDialog::Accepted || calculator.Distance() == 0.0) return;
    values_.Set(keys.distance, calculator.Distance());
    values_.Set(keys.pulses, calculator.Pulses());
    fields_.Field(keys.pulsesPerMm)->setText(QString::number(calculator.PulsesPerMillimetre(), 'g', 15));
}

// A refusal may leave values_ partly updated. That stays inside this dialog, because CSysParamDlg
// reads Values() only after an accepted result.
void CMachineSetDlg::accept() {
    if (const std::optional<std::string> refusal = fields_.Take(values_, this)) {
        ShowParamMessage(this, *refusal);
        return;
    }
    QDialog::accept();
}

}  // namespace pellow
