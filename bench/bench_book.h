#pragma once

#include <benchmark/benchmark.h>

class DatabaseService;

// The benchmarks' book (support/generated_book.h): by default 100,000 journals (about 400,000
// lines) and 50,000 bank lines over 2023 to 2025, entered late or imported so that their ids are
// not in date order; two thirds of the journals the user's own (shown with the hide switch on),
// the current account with the most bank lines (about 46%), a third of the bank lines in dollars
// with a rate for every day, the receipt-and-payment exclusion at work on most days. With its
// documents, 30,000 invoices and 25,000 bills (posted ones and drafts). A book of a million
// journals (--book-journals=1000000) has the current account's 230,000 lines, 300,000 invoices
// and 250,000 bills. Built at the start of each run in a temporary folder and described in the
// run's context (row counts, file size, build time).
namespace bench_book {

// The book, once run() has built it.
DatabaseService& book();

// Milliseconds; with --benchmark_repetitions the least of the repetitions is reported too, the
// figure least disturbed by other work on a shared machine.
void timed(benchmark::internal::Benchmark* benchmark);

// The process's peak resident memory in MiB since the last reset_peak_memory() (Linux: VmHWM,
// reset through /proc/self/clear_refs): mapped file pages touched count as well as the heap.
void reset_peak_memory();
double peak_memory_mib();
// The process's resident memory now, in MiB (VmRSS).
double resident_memory_mib();

// Builds the book, with the documents behind its journals when asked (customers, invoices,
// bills, receipts, payments), then runs the benchmarks named on the command line.
// "--book-journals=N" builds a book of N journals and N/2 bank lines instead, of the same mix.
// "--book-file=PATH" keeps the book built there and takes it from there in later runs (the same
// size and documents or none, as the path's owner knows), a copy opened once as the program opens
// a file, so that a book an older version kept is brought up to this one's kept tables.
int run(int argc, char** argv, bool documents = false);

}  // namespace bench_book
