#pragma once
// The numbers of the setup tool's texts (SetupTexts.h gives the texts).

namespace setupkmx {

enum SetupText {
    kAboutMenu = 101,  // the about entry of the window's menu
    kCheckingFiles = 5001,
    kWritingRules = 5002,
    kSetupDone = 5003,
    kSetupFailed = 5004,
    kInstructions = 5005,
    kSetupButton = 5006,
    kExitButton = 5007,
    kDescriptionLabel = 5008,
    kWindowTitle = 5009,  // followed by the platform words and "]"
    kRemovingEarlier = 5010,
    kOperatingSystem = 5011,  // followed by the platform line
};

}  // namespace setupkmx
