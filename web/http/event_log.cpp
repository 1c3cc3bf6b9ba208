#include "web/http/event_log.h"

namespace zelto::http {

void EventLog::Write(std::string_view line) {
    if (!sink_) return;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        Clock::time_point now = Clock::now();
        if (now - window_start_ >= kWindow) {
            window_start_ = now;
            written_ = 0;
        }
        if (written_ >= kLinesPerWindow) {
            ++left_out_;
            return;
        }
        ++written_;
        text.assign(line);
        if (left_out_ > 0) {
            text += " (" + std::to_string(left_out_) + " similar lines left out)";
            left_out_ = 0;
        }
    }
    sink_(text);
}

}  // namespace zelto::http
