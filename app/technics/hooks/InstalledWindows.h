#pragma once
// The layer dialog and the settings page of a process type T. They live with the dialogs, which
// planning may not include, so the dialogs install them at start-up (InstalledServices.h) and the
// process type reaches them through its InstalledWindows base:
// - the layer dialog edits the technics' fields in place and returns its change flag (0
//   unchanged, 2 stored); without one, the process type behaves as if the operator cancelled;
// - the settings page goes into the machine options; without one the process type makes no page.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace shell {
class COptionPage;
}

namespace technics {

template <class T>
class InstalledWindows {
public:
    using OptionsDialog = std::function<std::int16_t(T& technics)>;
    using ParameterPage = std::function<std::unique_ptr<shell::COptionPage>(T& technics)>;

    static void SetOptionsDialog(OptionsDialog dialog) { optionsDialog_ = std::move(dialog); }
    static void SetParameterPage(ParameterPage page) { parameterPage_ = std::move(page); }

protected:
    static std::int16_t RunInstalledDialog(T& technics) {
        return optionsDialog_ ? optionsDialog_(technics) : std::int16_t{0};
    }
    static std::unique_ptr<shell::COptionPage> MakeInstalledPage(T& technics) {
        return parameterPage_ ? parameterPage_(technics) : nullptr;
    }

private:
    static inline OptionsDialog optionsDialog_;
    static inline ParameterPage parameterPage_;
};

}  // namespace technics
