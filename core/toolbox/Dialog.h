// Dialog.h — one opened dialog: its number, the "^0" parameter, the radio values, the
// edit field's text and selection. The lock makes the values, text and selection safe
// to read from other threads while the modal loop changes them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct TextSelection {
    int64_t lower = 0; // character positions, as the user counts them
    int64_t upper = 0; // half-open; lower == upper is the caret
    bool operator==(const TextSelection&) const = default;
};

class Dialog {
public:
    Dialog(int64_t id, std::string param0) : id_(id), param0_(std::move(param0)) {}

    int64_t id() const { return id_; }
    const std::string& param0() const { return param0_; }

    std::string text() const {
        std::lock_guard<std::mutex> guard(lock_);
        return text_;
    }
    void setText(std::string text) {
        std::lock_guard<std::mutex> guard(lock_);
        text_ = std::move(text);
    }
    TextSelection selection() const {
        std::lock_guard<std::mutex> guard(lock_);
        return selection_;
    }
    void setSelection(TextSelection s) {
        std::lock_guard<std::mutex> guard(lock_);
        selection_ = s;
    }
    std::map<int64_t, int64_t> values() const {
        std::lock_guard<std::mutex> guard(lock_);
        return values_;
    }
    int64_t value(int64_t item) const {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = values_.find(item);
        return found == values_.end() ? 0 : found->second;
    }
    void setValue(int64_t item, int64_t value) {
        std::lock_guard<std::mutex> guard(lock_);
        values_[item] = value;
    }

private:
    const int64_t id_;
    mutable std::mutex lock_;
    std::map<int64_t, int64_t> values_; // radio values; absent items are 0
    std::string text_;                  // the edit field, UTF-8
    TextSelection selection_;
    const std::string param0_; // replaces "^0" in static texts
};
