#include "commands/formats/hpgl/PltImporter.h"

#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/hpgl/HpglInstructions.h"
#include "commands/formats/io/FileBytes.h"
#include "commands/formats/io/RecordFields.h"
#include "platform/base/Angles.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr double kPltAnalyseTolerance = 0.1;
constexpr double kCoincidentGap = 1e-14;
constexpr double kPltRadiansPerDegree = platform::kRadiansPerDegree;
constexpr double kPltInchesPerMillimetre = 0.03937007874015748;
// Plotter units an inch of an HPGL plotter, one of the two the options list offers: the unit of a
// fresh data folder, so that a plotter file comes in at its size. A unit of 1 made a new
// operator's drawings 25.4 times too large and showed "1.00" beside a list of 1000 and 1016.
constexpr double kDefaultPlotterUnit = 1016.0;
constexpr const char* kDefaultPlotterUnitText = "1016";
constexpr double kTwoPi = 6.283185307179586;
constexpr int kAllPens = -1;

// The pen a mode selects: the index of a table colour, else the mode itself (-1 for every pen).
int PenOfMode(int mode) {
    const auto& colours = PltImporter::kPenColours;
    const auto found = std::find(colours.begin(), colours.end(), mode);
    return found == colours.end() ? mode : static_cast<int>(found - colours.begin());
}

int32_t ColourOfPen(int pen) {
    const auto& colours = PltImporter::kPenColours;
    return pen < 0 || pen >= static_cast<int>(colours.size()) ? colours[0] : colours[static_cast<size_t>(pen)];
}

// The arc from the start angle over the sweep (radians, at most one turn either way). platform/ge
// keeps its angles increasing, so a clockwise arc is set from its end and then reversed.
std::unique_ptr<ge::CircArc2d> SweptArc(const ge::Point2d& centre, double radius, double start, double sweep) {
    sweep = std::clamp(sweep, -kTwoPi, kTwoPi);
    auto arc = std::make_unique<ge::CircArc2d>();
    if (sweep >= 0.0) {
        arc->set(centre, radius, start, start + sweep);
    } else {
        arc->set(centre, radius, start + sweep, start);
        arc->reverseParam();
    }
    return arc;
}

// The walk through the instructions of one plot, shared by ReadItems (items given) and ReadInfo
// (counting only). Bounds cover every point drawn and every arc.
class PltPlot {
public:
    PltPlot(int penFilter, GeoEntityList* items) : penFilter_(penFilter), items_(items) {}

    // False when a pair is no coordinate or leads beyond the plot's range.
    bool Command(const HpglInstruction& instruction) {
        const std::string_view command = instruction.mnemonic;
        // Initialising plots absolute again.
        if (command == "IN" || command == "PA" || command == "PR") relative_ = command == "PR";
        const bool known = command == "SP" || command == "PA" || command == "PR" || command == "PD" ||
                           command == "PU" || command == "AA";
        if (!known) return true;
        tokens_.clear();
        SplitHpglParameters(instruction.parameters, tokens_, joined_);
        // Without parameters PD and PU still move the pen, and SP selects pen 0.
        if (tokens_.empty()) tokens_.emplace_back();
        const bool arc = command == "AA";
        for (size_t at = 0; at < tokens_.size(); at += arc ? 3 : 2) {
            const std::string_view x = tokens_[at];
            const bool hasY = at + 1 < tokens_.size();
            const std::string_view y = hasY ? tokens_[at + 1] : std::string_view();
            if (command == "SP") {
                SelectPen(x, hasY ? &y : nullptr);
                continue;
            }
            std::optional<ge::Point2d> point;
            if (!x.empty()) {
                point = arc ? Point(x, y) : Target(x, y);
                if (!point) return false;
            }
            if (command == "PD") {
                PenDown(point);
            } else if (command == "PA" || command == "PR") {
                MoveTo(point);
            } else if (command == "PU") {
                PenUp(point);
            } else {
                const std::string_view sweep = at + 2 < tokens_.size() ? tokens_[at + 2] : std::string_view();
                const std::optional<double> degrees = Value(sweep);
                if (!degrees) return false;
                if (point) Arc(*point, *degrees);
            }
        }
        return true;
    }

    void Finish() {
        if (down_) EmitPath();
    }

    std::vector<int32_t> selectedPens;
    int32_t itemCount = 0;
    // Paths and arcs drawn with any pen: none means the plot holds nothing the reader takes.
    int32_t drawnCount = 0;
    double xMin = ImportData::kResetMinimum;
    double xMax = ImportData::kResetMaximum;
    double yMin = ImportData::kResetMinimum;
    double yMax = ImportData::kResetMaximum;

private:
    static std::optional<double> Value(std::string_view token) {
        const double value = shell::ParseDouble(token);
        if (!WithinLargestCoordinate(value)) return std::nullopt;
        return value;
    }

    static std::optional<ge::Point2d> Point(std::string_view x, std::string_view y) {
        const auto px = Value(x);
        const auto py = Value(y);
        if (!px || !py) return std::nullopt;
        return ge::Point2d{*px, *py};
    }

    // The point a pair of PD, PU, PA or PR leads to: while plotting relative (after PR, until PA
    // or IN) the pair is a step from the current point.
    std::optional<ge::Point2d> Target(std::string_view x, std::string_view y) const {
        const std::optional<ge::Point2d> pair = Point(x, y);
        if (!pair || !relative_) return pair;
        const ge::Point2d target{current_.x + pair->x, current_.y + pair->y};
        if (!WithinLargestCoordinate(target.x) || !WithinLargestCoordinate(target.y)) return std::nullopt;
        return target;
    }

    void SelectPen(std::string_view x, const std::string_view* y) {
        selectedPen_ = shell::ParseInt(x);
        if (selectedPen_ == 0 && y) selectedPen_ = shell::ParseInt(*y);
        if (selectedPen_ != 0 &&
            std::find(selectedPens.begin(), selectedPens.end(), selectedPen_) == selectedPens.end())
            selectedPens.push_back(selectedPen_);
    }

    void PenDown(const std::optional<ge::Point2d>& point) {
        if (!down_) {
            pathPen_ = selectedPen_;
            path_.assign(1, current_);
            Grow(current_);
            down_ = true;
        }
        if (point) Draw(*point);
    }

    void MoveTo(const std::optional<ge::Point2d>& point) {
        if (!point) return;
        if (!down_) {
            current_ = *point;
            return;
        }
        pathPen_ = selectedPen_;
        Draw(*point);
    }

    void PenUp(const std::optional<ge::Point2d>& point) {
        if (down_) {
            EmitPath();
            path_.clear();
            down_ = false;
        }
        if (point) current_ = *point;
    }

    // A plotter draws the arc from the current point with the pen as it is, and goes on from its
    // end: with the pen down the path before it ends there and a new one starts at the arc's end.
    void Arc(const ge::Point2d& centre, double degrees) {
        const double radius = current_.distanceTo(centre);
        const double start = std::atan2(current_.y - centre.y, current_.x - centre.x);
        const double sweep = degrees * kPltRadiansPerDegree;
        const double end = start + sweep;
        const ge::Point2d arcEnd{centre.x + radius * std::cos(end), centre.y + radius * std::sin(end)};
        if (down_) {
            EmitPath();
            // Without a radius or a sweep the arc is a point, which draws nothing.
            if (radius > 0.0 && sweep != 0.0) EmitArc(SweptArc(centre, radius, start, sweep));
            path_.assign(1, arcEnd);
        }
        current_ = arcEnd;
    }

    void Draw(const ge::Point2d& point) {
        current_ = point;
        path_.push_back(point);
        Grow(point);
    }

    void Grow(const ge::Point2d& point) { Grow(point.x, point.x, point.y, point.y); }
    void Grow(double left, double right, double bottom, double top) {
        xMin = std::min(xMin, left);
        xMax = std::max(xMax, right);
        yMin = std::min(yMin, bottom);
        yMax = std::max(yMax, top);
    }

    bool Passes() const { return penFilter_ == kAllPens || pathPen_ == penFilter_; }

    void EmitPath() {
        if (path_.size() < 2) return;
        if (path_.size() == 2 && std::fabs(path_[0].x - path_[1].x) <= kCoincidentGap &&
            std::fabs(path_[0].y - path_[1].y) <= kCoincidentGap)
            return;
        ++drawnCount;
        if (!Passes()) return;
        ++itemCount;
        if (items_) items_->push_back(MakeItem(std::make_unique<ge::Polyline2d>(path_)));
    }

    // The arc's item is made when counting too: its bounds are those of the core arc.
    void EmitArc(std::unique_ptr<ge::CircArc2d> arc) {
        ++drawnCount;
        if (!Passes()) return;
        ++itemCount;
        auto item = MakeItem(std::move(arc));
        Grow(item->xMin, item->xMax, item->yMin, item->yMax);
        if (items_) items_->push_back(std::move(item));
    }

    std::unique_ptr<GeoEntity> MakeItem(std::unique_ptr<ge::Curve2d> curve) const {
        auto item = std::make_unique<GeoCurveEntity>(std::move(curve));
        item->colourKey = ColourOfPen(pathPen_);
        item->Analyse(kPltAnalyseTolerance);
        return item;
    }

    const int penFilter_;
    GeoEntityList* items_;
    std::vector<std::string_view> tokens_;
    std::string joined_;
    ge::Point2d current_{0.0, 0.0};
    int selectedPen_ = 0;
    int pathPen_ = 0;
    std::vector<ge::Point2d> path_;
    bool down_ = false;
    bool relative_ = false;
};

// Walks the instructions of the file at the path: nothing when it cannot be read, else 0 when all
// were read or the number of the damaged instruction.
std::optional<int> ReadPlot(const std::string& path, PltPlot& plot) {
    const std::optional<FileBytes> text = ReadFileBytes(path);
    if (!text) return std::nullopt;
    HpglInstructionReader reader(text->View());
    HpglInstruction instruction;
    for (int number = 1; reader.Next(instruction); ++number)
        if (!plot.Command(instruction)) return number;
    plot.Finish();
    return 0;
}

bool UsableUnit(double unit) { return std::isfinite(unit) && unit > 0.0; }

// The unit as the list writes its units: to two decimals, without the zeros a whole number ends in
// ("1016", not "1016.00").
std::string PlotterUnitText(double unit) {
    std::string text = shell::FormatFixed(unit, 2);
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
        const bool point = text.back() == '.';
        text.pop_back();
        if (point) break;
    }
    return text;
}

void DivideCurve(ge::Curve2d& curve, double divisor) {
    if (curve.type() == ge::EntityId::kCircArc2d) {
        auto& arc = static_cast<ge::CircArc2d&>(curve);
        arc.setCenter({arc.center().x / divisor, arc.center().y / divisor});
        arc.setRadius(arc.radius() / divisor);
    } else if (curve.type() == ge::EntityId::kPolyline2d) {
        auto& polyline = static_cast<ge::Polyline2d&>(curve);
        std::vector<ge::Point2d> points = polyline.points();
        for (auto& point : points) point = {point.x / divisor, point.y / divisor};
        polyline.setPoints(std::move(points));
    }
}

}  // namespace

PltImporter::PltImporter() {
    formatName = "plt";
    maxCurveNumber = 1500;
}

int PltImporter::LoadSettings() {
    LoadMaxCurveNumber();
    plotterUnit = shell::ParseDouble(
        LibrarySettings().ReadProfileString(FormatSettingsSection(formatName), "DrawPLTUnit", kDefaultPlotterUnitText));
    // A unit written by hand as 0 or text would divide by zero; read it as the default.
    if (!UsableUnit(plotterUnit)) plotterUnit = kDefaultPlotterUnit;
    unitType = LoadUnitType();
    return 1;
}

int PltImporter::ReadInfo(ImportData* summary) {
    if (!summary) return 0;
    summary->colours.clear();
    summary->ResetBounds();
    summary->itemCount = 0;
    summary->fileLength = FileLengthOf(filePath);
    PltPlot plot(kAllPens, nullptr);
    const std::optional<int> damaged = ReadPlot(filePath, plot);
    if (!Readable(damaged, plot.drawnCount)) return 0;
    summary->xmin = plot.xMin;
    summary->xmax = plot.xMax;
    summary->ymin = plot.yMin;
    summary->ymax = plot.yMax;
    summary->itemCount = plot.itemCount;
    for (int32_t pen : plot.selectedPens)
        summary->colours.push_back(pen >= 1 && pen < static_cast<int32_t>(kPenColours.size()) ? ColourOfPen(pen) : pen);
    return 1;
}

int PltImporter::ReadItems(int mode, GeoEntityList& items) {
    GeoEntityList read;
    PltPlot plot(PenOfMode(mode), &read);
    const std::optional<int> damaged = ReadPlot(filePath, plot);
    if (!Readable(damaged, plot.drawnCount)) {
        FreeGeoEntityList(read);
        return 0;
    }
    for (auto& item : read) items.push_back(std::move(item));
    return 1;
}

bool PltImporter::Readable(std::optional<int> damagedInstruction, int32_t drawnCount) {
    if (!damagedInstruction) return false;
    if (*damagedInstruction != 0) {
        ReportOnce(kInvalidFileText, "(command " + std::to_string(*damagedInstruction) + ")");
        return false;
    }
    if (drawnCount == 0) {
        ReportOnce(kNothingDrawnText);
        return false;
    }
    return true;
}

int PltImporter::ShowOptions(GeoEntityList& items, double* xmin, double* xmax, double* ymin, double* ymax) {
    PltOptionsDlg dialog;
    dialog.unitText = PlotterUnitText(plotterUnit);
    dialog.Ask();
    if (const double chosen = shell::ParseDouble(dialog.unitText); UsableUnit(chosen)) {
        plotterUnit = chosen;
        LibrarySettings().WriteProfileDouble(FormatSettingsSection(formatName), "DrawPLTUnit", plotterUnit);
    }
    const double divisor = unitType == 0 ? plotterUnit * kPltInchesPerMillimetre : plotterUnit;
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        auto* curveItem = dynamic_cast<GeoCurveEntity*>(item->get());
        if (!curveItem || !curveItem->geoCurve) continue;
        DivideCurve(*curveItem->geoCurve, divisor);
        curveItem->SetBounds(kUnsetBound, kUnsetBound, kUnsetBound, kUnsetBound);
        curveItem->enclosedArea = 0.0;
        curveItem->Analyse(kPltAnalyseTolerance);
    }
    for (double* bound : {xmin, xmax, ymin, ymax})
        if (bound) *bound /= divisor;
    return 1;
}

// ---- PltOptionsDlg -------------------------------------------------------------------------------

PltOptionsDlg::PltOptionsDlg(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {}

bool PltOptionsDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kUnitLabel, kOkButton}) g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kUnitList))) {
        list->setEditable(true);
        list->clear();
        list->addItems({QStringLiteral("1000"), QStringLiteral("1016")});
        list->setEditText(QString::fromStdString(unitText));
    }
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    return true;
}

int PltOptionsDlg::Ask() {
    if (!IsCreated() && !Create()) return IDCANCEL;
    const int answer = ui::RunModal(*this);
    if (answer == IDOK)
        if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kUnitList))) unitText = list->currentText().toStdString();
    return answer;
}

}  // namespace kestrix
