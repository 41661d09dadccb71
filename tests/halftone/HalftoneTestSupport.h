#pragma once
// What the halftone tests share: the application, the scripted message boxes, the data folder
// where net.bmp appears, and the pictures they feed the library.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "halftone/HalftoneState.h"
#include "halftone/halftone.h"
#include "platform/image/ImageFile.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "tests/support/RunCommand.h"

namespace halftone_test {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "test_halftone";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class HalftoneTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        halftone::ForgetRun();
        ui::ModalScript::Instance().Start();
    }
    void TearDown() override {
        ui::ModalScript::Instance().Stop();
        halftone::ForgetRun();
    }

    static std::filesystem::path Folder() { return win::DataFolder(); }
    static std::filesystem::path NetBitmap() { return Folder() / "net.bmp"; }
    // The messages shown so far, in order.
    static std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const ui::AskedPrompt& prompt : ui::ModalScript::Instance().Asked())
            texts.push_back(prompt.text.toStdString());
        return texts;
    }
    // Names in the data folder other than the ones given.
    static std::vector<std::string> OtherFiles(const std::vector<std::string>& known) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
        }
        return names;
    }

    // A 24-bit BMP of the given size whose pixels come from `colour` (x, y from the top).
    static std::filesystem::path WritePicture(const std::string& name, int width, int height,
                                              const std::function<image::Colour(int, int)>& colour) {
        auto picture = image::Image::Create(width, height, 24);
        EXPECT_TRUE(picture.ok());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture->setPixelAt(x, y, colour(x, y));
        const std::filesystem::path file = Folder() / name;
        EXPECT_TRUE(image::SaveImage(*picture, file).ok());
        return file;
    }

    static std::string Script() { return std::string(HALFTONE_TEST_SCRIPTS) + "/halftone_pictures.py"; }
};

}  // namespace halftone_test
