#pragma once
// The base of the machine side's application modules: a named object that the machine-side
// application drives with a fixed set of operations. It carries the output data file to read, the
// offset added to every coordinate sent, the last commanded position and the split block to send.
// The base answers every operation with success and does nothing; the laser output module
// (LaserOutputModule) overrides what it does.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/technics/records/OutputRecordList.h"

namespace shell {
class TextFile;
}

namespace machine {

class Machine;

class ApplicationModule {
public:
    ApplicationModule() = default;
    virtual ~ApplicationModule() = default;
    ApplicationModule(const ApplicationModule&) = delete;
    ApplicationModule& operator=(const ApplicationModule&) = delete;

    // Stores the machine; clears the X and Y position and offset (Z stays) and the file name.
    virtual int Init(Machine* owner);
    virtual int Exit() { return 1; }
    virtual void SetOffsetAndPosition(double offsetXValue, double offsetYValue, double offsetZValue,
                                      double positionXValue, double positionYValue, double positionZValue);
    virtual void SetPosition(const double* x, const double* y, const double* z);
    // Sends the whole output data file.
    virtual int Run() { return 1; }
    // Sends one record list.
    virtual int RunList(technics::OutputRecordList&) { return 1; }
    virtual int Extra(std::int32_t) { return 1; }
    // Turns the output data file into controller command text.
    virtual int Convert(shell::TextFile&) { return 1; }

    int SetFileName(std::string_view path);

    std::string name = "Default";
    std::string caption = "Default";
    Machine* machine = nullptr;
    std::string fileName;
    double positionX = 0.0;
    double positionY = 0.0;
    double positionZ = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double offsetZ = 0.0;
    // Record lists of another split block are skipped.
    std::int32_t blockNumber = 0;
};

}  // namespace machine
