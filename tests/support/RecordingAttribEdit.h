#pragma once
// An edited object of the attribute bar that writes down every call the bar makes of it, in
// order, and fills the bar on UpdateData with the function the test gives. OnDataChange and
// SetActivePage answer `answer`; SetFoucs, LostFocus and UpdateData answer what `failing` holds
// for their names (S_OK when nothing); `released`, when set, turns true when the object goes.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/interfaces/LibraryContracts.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Object.h"

namespace testing_support {

class RecordingAttribEdit final : public com::Object<com::NoModule, IUxAttribEdit> {
public:
    ~RecordingAttribEdit() override {
        if (released) *released = true;
    }

    std::vector<std::string> calls;  // "SetFoucs", "OnDataChange PAGE CODE value", ...
    std::function<void(IUxAttribEditManager&)> fill;
    HRESULT answer = S_OK;
    // Words OnDataChange leaves with a failing answer, as an object that refuses a change says why.
    std::string said;
    std::map<std::string, HRESULT> failing;
    bool* released = nullptr;
    IUxAttribEditManager* bar = nullptr;  // as given to SetFoucs

    // The calls after the first `from`.
    std::vector<std::string> CallsFrom(size_t from) const {
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
    }

    HRESULT Answer(const std::string& call) const {
        const auto found = failing.find(call);
        return found == failing.end() ? S_OK : found->second;
    }

    HRESULT SetRefApplication(IDispatch*) override {
        calls.push_back("SetRefApplication");
        return S_OK;
    }
    HRESULT SetFoucs(IUxAttribEditManager* manager) override {
        calls.push_back("SetFoucs");
        bar = manager;
        return Answer("SetFoucs");
    }
    HRESULT LostFocus() override {
        calls.push_back("LostFocus");
        return Answer("LostFocus");
    }
    HRESULT UpdateData(VARIANT_BOOL save) override {
        calls.push_back(save ? "UpdateData true" : "UpdateData false");
        if (fill && bar) fill(*bar);
        return Answer("UpdateData");
    }
    HRESULT OnDataChange(LONG eventType, BSTR page, BSTR code, BSTR value) override {
        calls.push_back("OnDataChange " + std::to_string(eventType) + " " + com::BstrToUtf8(page) + " " +
                        com::BstrToUtf8(code) + " " + com::BstrToUtf8(value));
        if (FAILED(answer) && !said.empty()) com::SetErrorDescription(said, "RecordingAttribEdit", IID_IUxAttribEdit);
        return answer;
    }
    HRESULT SetActivePage(BSTR page) override {
        calls.push_back("SetActivePage " + com::BstrToUtf8(page));
        return answer;
    }
};

}  // namespace testing_support
