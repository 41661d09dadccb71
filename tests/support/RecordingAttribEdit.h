#pragma once
// An edited object of the attribute bar that writes down every call the bar makes of it, in
// order, and fills the bar on UpdateData with the function the test gives. OnDataChange and
// SetActivePage answer `answer`; `released`, when set, turns true when the object goes.
#include <functional>
#include <string>
#include <vector>

#include "core/interfaces/LibraryContracts.h"
#include "platform/com/Bstr.h"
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
    bool* released = nullptr;
    IUxAttribEditManager* bar = nullptr;  // as given to SetFoucs

    // The calls after the first `from`.
    std::vector<std::string> CallsFrom(size_t from) const {
        return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
    }

    HRESULT SetRefApplication(IDispatch*) override {
        calls.push_back("SetRefApplication");
        return S_OK;
    }
    HRESULT SetFoucs(IUxAttribEditManager* manager) override {
        calls.push_back("SetFoucs");
        bar = manager;
        return S_OK;
    }
    HRESULT LostFocus() override {
        calls.push_back("LostFocus");
        return S_OK;
    }
    HRESULT UpdateData(VARIANT_BOOL save) override {
        calls.push_back(save ? "UpdateData true" : "UpdateData false");
        if (fill && bar) fill(*bar);
        return S_OK;
    }
    HRESULT OnDataChange(LONG eventType, BSTR page, BSTR code, BSTR value) override {
        calls.push_back("OnDataChange " + std::to_string(eventType) + " " + com::BstrToUtf8(page) + " " +
                        com::BstrToUtf8(code) + " " + com::BstrToUtf8(value));
        return answer;
    }
    HRESULT SetActivePage(BSTR page) override {
        calls.push_back("SetActivePage " + com::BstrToUtf8(page));
        return answer;
    }
};

}  // namespace testing_support
