#include <new>

#include "container/run_state.hpp"

namespace pitwise {

RunContext::RunContext() : RunContext(Options{}) {}

RunContext::RunContext(const Options& options) : state_(std::make_unique<State>(options)) {}

RunContext::~RunContext() = default;

bool GrowableBuffer::reserve(std::size_t size, std::size_t limit) {
    if (size <= capacity_) return true;
    if (size > limit) return false;
    data_.reset();
    capacity_ = 0;
    data_.reset(new (std::nothrow) std::uint8_t[size]);
    if (!data_) return false;
    capacity_ = size;
    return true;
}

}  // namespace pitwise
