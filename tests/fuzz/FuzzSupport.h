#pragma once
// What every fuzz target shares: the one-time set-up of the process (LLVMFuzzerInitialize lives
// in FuzzSupport.cpp), the input as bytes or text, and the check that stops a run when a
// property of the code under test does not hold.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// The input's bytes, copied.
QByteArray bytes(const uint8_t* data, size_t size);
// The input read as UTF-8 (sequences that are not UTF-8 become replacement characters).
QString text(const uint8_t* data, size_t size);

// Reports a property that does not hold and aborts, so that the fuzzer keeps the input and the
// replay fails. `what` names the property; inputs are never printed (they may be long).
[[noreturn]] void fail(const char* file, int line, const char* what);

}  // namespace fuzzsupport

#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::fuzzsupport::fail(__FILE__, __LINE__, #condition))
