#pragma once
// What a file dialog's callback saw: each path it was handed and the thread
// it ran on, in order.
#include <thread>
#include <vector>

#include "foundation/text/String.h"
#include "platform/dialogs/FileNameDialog.h"

namespace platformtest {

struct DialogChoices {
    std::vector<String> paths;
    std::vector<std::thread::id> threads;
    FileNameDialog::Callback Callback() {
        return [this](String path) {
            paths.push_back(path);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

}  // namespace platformtest
