#pragma once
// The processing window of a long read, when the library has its resources: shown with the text
// of a string number, pumped between steps of the read so that the operator can cancel, hidden
// when the read ends.
#include <memory>

namespace shell {
class CProcessingDlg;
}

namespace kestrix {

class ReadingProgress {
public:
    explicit ReadingProgress(int textNumber);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    // Lets the window show itself and take the operator's input; true once the operator asked to
    // cancel.
    bool Pump();
    bool Cancelled() const;

private:
    std::unique_ptr<shell::CProcessingDlg> window_;
};

}  // namespace kestrix
