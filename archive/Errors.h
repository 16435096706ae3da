// Errors of setup.exe's side of the archive (archive/, namespace archive;
// the zip component keeps the name of the component it stands for,
// TZipBuilder).
//
// One rule: every function answers in the form of the part it wraps, a
// value that names what failed, and knows no stop code: the wizard decides
// what a failure means (product/StopCodes.h).
//   ilb::ReadStatus (format/)   the archive file and its header
//                               (ArchiveFile.h: OpenArchive, ReadArchiveHeader)
//   LibraryCheck                the check of a library before it loads
//                               (VerifiedLibrary.h), with a null module
//   UnzDll.dll's UNZ codes      the zip component's single-member
//                               operations; its batches report each problem
//                               through OnMessage with its code, and a
//                               library that cannot be loaded as code 0
//                               (ZipBuilder.h)
//   bool, an empty path         the payload operations (Payload.h)
// Nothing archive/ does itself throws or shows a box: bad input, a missing
// library and a failed write are answers, and the zip component's own box
// is the wizard's callback. An exception that a caller's own callback (an
// event handler, the message pump) throws while UnzDll.dll works is kept
// and thrown again once the library has returned (ZipBuilder.h).
#pragma once
