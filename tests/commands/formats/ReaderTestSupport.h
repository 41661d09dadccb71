#pragma once
// What the reader tests share: files written into a fresh folder, the factory run on them with the
// message boxes answered by the modal script, and the messages that were shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/drill/DrillSyntax.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/progress/CProcessingDlg.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace formats_test {

using XY = std::pair<double, double>;

// The widgets of the options dialogs need an application; one is made for the whole process.
inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_kestrix_formats";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// While it lives, the library runs with its resources and every processing window that shows is
// asked to cancel at once, as the operator's Cancel would.
class ProcessingCanceller {
public:
    ProcessingCanceller() {
        EnsureApplication();
        kestrix::StartLibrary();
        QObject::connect(&timer_, &QTimer::timeout, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = dynamic_cast<shell::CProcessingDlg*>(widget); window && window->isVisible())
                    window->m_cancel = 1;
        });
        timer_.start(0);
    }
    ~ProcessingCanceller() {
        timer_.stop();
        kestrix::EndLibrary();
    }
    ProcessingCanceller(const ProcessingCanceller&) = delete;
    ProcessingCanceller& operator=(const ProcessingCanceller&) = delete;

private:
    QTimer timer_;
};

// The drill and route readers' settings at their defaults.
inline void WriteDrillDefaults() {
    const std::pair<const char*, const char*> defaults[] = {
        {"nCoordinateFormat", "0"}, {"nIntegerNum", "3"},  {"nDecimalNum", "4"},      {"nUnitType", "0"},
        {"nCoordType", "90"},       {"PointSpace", "3.0"}, {"MaxCurveNumber", "1500"}};
    for (const auto& [key, value] : defaults)
        kestrix::LibrarySettings().WriteProfileString(kestrix::kDrillSettingsSection, key, value);
}

class ReaderFixture : public testing::Test {
protected:
    void SetUp() override { ui::ModalScript::Instance().Start(); }
    void TearDown() override {
        kestrix::FreeGeoEntityList(items);
        ui::ModalScript::Instance().Stop();
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = (folder / name).string();
        testing_support::WriteBytes(path, bytes);
        return path;
    }

    // CreateHandler then Import; false when either refuses.
    bool Import(const std::string& path) {
        factory.Release();
        if (!factory.CreateHandler(path)) return false;
        return factory.Import(&summary, &items) == 1;
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& asked : ui::ModalScript::Instance().Asked())
            if (asked.kind == ui::AskedPrompt::Kind::MessageBox) texts.push_back(asked.text.toStdString());
        return texts;
    }

    // The vertices of a polyline item.
    static std::vector<XY> PointsOf(const kestrix::GeoEntity& item) {
        const auto& curve = static_cast<const kestrix::GeoCurveEntity&>(item);
        std::vector<XY> points;
        for (const auto& p : static_cast<const ge::Polyline2d&>(*curve.geoCurve).points())
            points.emplace_back(p.x, p.y);
        return points;
    }

    testing_support::TempFolder folder;
    kestrix::FileFormatFactory factory;
    kestrix::ImportData summary;
    kestrix::GeoEntityList items;
};

}  // namespace formats_test
