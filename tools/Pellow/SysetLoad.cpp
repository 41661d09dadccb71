#include "tools/Pellow/SysetLoad.h"

#include <optional>

#include "platform/drivers/kmx50ls.h"
#include "platform/win/Clock.h"
#include "tools/Pellow/CSysetWriter.h"

namespace pellow {
namespace {

constexpr const char* kCompiledName = "SYSET.MOL";

// The count of files in the controller; none when it did not answer within the tries.
std::optional<int> FileCountAfterTakeOver() {
    for (int attempt = 0; attempt < kFileCountTries; ++attempt) {
        if (attempt > 0) win::Sleep(kFileCountPauseMilliseconds);
        int unused = 0, count = 0;
        if (Kmx50_get_file_num(&unused, &count) == 0) return count;
    }
    return std::nullopt;
}

// Opens every file and removes the last, the one just stored.
void RemoveDownloaded(int count) {
    for (int number = 1; number <= count; ++number) {
        int size = 0;
        char name[256] = {};
        Kmx50_open_file(static_cast<unsigned char>(number), &size, name);
    }
    Kmx50_del_file(count);
}

// Compile, download, take over and check: each failure's status ends it.
bool Download(const std::filesystem::path& source, const std::filesystem::path& compiled, const LoadView& view) {
    Kmx50_on_comm(1);
    if (Kmx50_compile_work_file(source.c_str()) != 0) {
        view.status("编译加工文件错误！");
        return false;
    }
    view.status("编译完毕，开始下载...");
    int unused = 0, before = 0;
    if (Kmx50_get_file_num(&unused, &before) != 0) {
        view.status("下载失败！");
        return false;
    }
    if (Kmx50_download_work_file(compiled.c_str()) != 0) {
        view.status("下载加工文件错误！");
        return false;
    }
    // Downloaded is not taken: the controller that refuses its start code keeps its parameters.
    if (Kmx50_control_func(1) != 0) {
        view.status("控制器拒绝了启动命令，系统参数未更新！");
        return false;
    }
    const std::optional<int> after = FileCountAfterTakeOver();
    if (!after) {
        view.status("下载失败！");
        return false;
    }
    if (*after <= before) {
        view.status("配置文件下载可能存在问题，请检查并重新下载！");
        return false;
    }
    RemoveDownloaded(*after);
    view.status("下载完成！");
    return true;
}

}  // namespace

// Nothing is written, compiled or downloaded from values the controller cannot take.
bool LoadSysParams(const std::filesystem::path& folder, const SysParams& params, const LoadView& view) {
    if (folder.empty()) {
        view.message("取系统参数文件路径出错!");
        return false;
    }
    if (const std::optional<std::string> invalid = FirstInvalidParam(params)) {
        view.message(*invalid);
        return false;
    }
    CSysetWriter writer;
    if (!writer.Create(folder / kSysetFileName)) {
        view.message("创建系统文件失败!");
        return false;
    }
    view.status("正在处理系统文件...");
    if (!writer.Finish(params)) {
        view.message("创建系统文件失败!");
        return false;
    }
    view.status("系统文件处理完毕，开始编译...");
    return Download(writer.Path(), folder / kCompiledName, view);
}

}  // namespace pellow
