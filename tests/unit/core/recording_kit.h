// A screen kit for the tests of the lower layers: records the texts of the message line and the
// warning box, and answers the box from a queue ("x" when it is empty).
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/screenkit.h"

namespace kxtest {

class RecordingKit : public kx::ScreenKit {
public:
    RecordingKit(std::vector<std::string>& warns, std::vector<std::string>& boxes, std::deque<std::string>& answers)
        : warns_(warns), boxes_(boxes), answers_(answers) {}
    void message(int, std::string_view text) override { warns_.emplace_back(text); }
    std::string box(int, std::string_view text) override {
        boxes_.emplace_back(text);
        if (answers_.empty()) return "x";
        std::string ans = answers_.front();
        answers_.pop_front();
        return ans;
    }

private:
    std::vector<std::string>& warns_;
    std::vector<std::string>& boxes_;
    std::deque<std::string>& answers_;
};

}  // namespace kxtest
