#pragma once
// The main program's application object: it brings the program up before the first window and
// takes it down after the last one (StartUp, ShutDown), builds the frame and shows it. It works
// on the application that main() made; there is one for the life of the process.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/ProfileWriteBack.h"

class QApplication;

namespace shell {}

namespace orvane {

using namespace ::shell;

class CMainFrame;

class CTarvelApp {
public:
    CTarvelApp();
    ~CTarvelApp();

    CTarvelApp(const CTarvelApp&) = delete;
    CTarvelApp& operator=(const CTarvelApp&) = delete;

    // Non-zero to run the message loop, 0 to end the program at once.
    int InitInstance();
    // ShutDown, then the framework's end; returns the exit code.
    int ExitInstance();
    // Opens the help file; the help data and command are not used.
    void WinHelp(unsigned long data = 0, unsigned int command = 0);

    // The frame that InitInstance made, or null.
    CMainFrame* MainFrame() const { return frame_.get(); }

private:
    void CreateView();

    std::unique_ptr<CMainFrame> frame_;
    // From the beginning of the frame's close (unless it is refused) to the end of ExitInstance:
    // the quit writes each settings file once, as the start does.
    std::optional<win::ProfileWriteBatch> quitting_;
};

// 1 when the program may go on, 0 when it must end.
int32_t StartUp();
// Also the clean-up of a start-up that ended early. Returns 1.
int32_t ShutDown();
// Makes the settings file in use writable when it exists.
void MakeConfigFileWritable();
// The frame resource of a face: 612 for face 5, else 248.
int FrameResourceOfFace(std::string_view mainFaceType);

}  // namespace orvane
