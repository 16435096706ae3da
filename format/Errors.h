// Errors of the archive format (format/, namespace ilb).
//
// Plain C++ that knows no stop code and no window: every function answers
// a value and the caller decides what a failure means.
//   ReadStatus (IlbFormat.h)    reading an archive: what was wrong, and
//                               that reading stopped there
//   bool, NameProblem           the checks (a NameProblem where the caller
//                               tells the cases apart, with its text)
//   bool                        the cryptography (PayloadCrypto.h): false
//                               when a file cannot be read or written or
//                               the pass phrase or the MAC does not match;
//                               the encrypted form itself where nothing can
//                               fail
// Bad input never throws: only out of memory (std::bad_alloc) and whatever
// a caller's own callback throws pass through.
#pragma once
