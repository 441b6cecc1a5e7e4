// SPDX-License-Identifier: MIT
#include "regex/tests/failing_allocations.h"

#include <cstdlib>
#include <new>

namespace vorlane {
namespace {

constexpr int kNeverRefuse = -1;
thread_local int allocationsLeft = kNeverRefuse;
thread_local bool allocationRefused = false;

bool RefuseThisAllocation() {
  if (allocationsLeft == kNeverRefuse) return false;
  if (allocationsLeft == 0) {
    allocationRefused = true;
    return true;
  }
  --allocationsLeft;
  return false;
}

}  // namespace

FailingAllocations::FailingAllocations(int after) {
  allocationsLeft = after;
  allocationRefused = false;
}

FailingAllocations::~FailingAllocations() { allocationsLeft = kNeverRefuse; }

bool FailingAllocations::Refused() const { return allocationRefused; }

}  // namespace vorlane

// Every form of new and delete that the sanitizers' run-time library defines as well, so that
// what one allocates the other never frees. The aligned forms are left alone; nothing here uses
// them.
void* operator new(std::size_t size) {
  if (vorlane::RefuseThisAllocation()) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
