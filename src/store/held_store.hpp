#pragma once
// One store of the record store, released when its holder goes.

#include <cstdint>
#include <utility>

#include "store/record_store.hpp"

namespace talverine::store {

class HeldStore {
public:
    HeldStore() = default;
    // `handle` is a store that `records` made.
    HeldStore(RecordStore& records, std::int16_t handle) : records_(&records), handle_(handle) {}
    HeldStore(HeldStore&& other) noexcept
        : records_(std::exchange(other.records_, nullptr)), handle_(std::exchange(other.handle_, 0)) {}
    HeldStore& operator=(HeldStore&& other) noexcept {
        if (this != &other) {
            release();
            records_ = std::exchange(other.records_, nullptr);
            handle_ = std::exchange(other.handle_, 0);
        }
        return *this;
    }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;
    ~HeldStore() { release(); }

    std::int16_t handle() const { return handle_; }

    // Gives the store's memory back now; nothing is held afterwards.
    void release() {
        if (records_ != nullptr && handle_ != 0) records_->storeRelease(handle_);
        records_ = nullptr;
        handle_ = 0;
    }

private:
    RecordStore* records_ = nullptr;
    std::int16_t handle_ = 0;
};

}  // namespace talverine::store
