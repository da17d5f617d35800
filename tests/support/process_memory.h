#pragma once

// The process's memory as Linux counts it in /proc/self/status, in MiB, for tests and benchmarks
// that bound what a piece of work costs. Elsewhere every figure reads 0.
namespace testing_support {

// Starts a new peak at the resident memory of now (VmHWM, reset through /proc/self/clear_refs).
void reset_peak_memory();
// The peak resident memory since the last reset (VmHWM): mapped file pages touched count as well
// as the heap.
double peak_memory_mib();
// The resident memory now (VmRSS).
double resident_memory_mib();

}  // namespace testing_support
