// Errors of the Win32 helpers (system/).
//
// One rule: a helper that can fail returns bool (or an empty text, a null
// handle) and leaves the cause in GetLastError, which SystemErrorText
// (system/RunLog.h) turns into words for the run's log. It never shows a
// box, never ends the program and knows no stop code: the job that calls it
// decides what a failure means (product/StopCodes.h).
//
// A few helpers must say more than "failed", and name their outcomes in a
// small enum, each with a text for the log:
//   DeleteResult (FileOps.h)      deleted, link removed, missing, kept, failed
//   FolderCheck (OwnFolder.h)     what a folder path turned out to be
//   AclGrant (NtfsHelp.h)         what became of the Everyone rule
//   RegisterResult (ComponentRegistration.h)  a component's registration,
//                                 with the loader's error or the HRESULT
//   TRegRead (Process.h)          a registry string: read, missing, wrong type
// Exceptions a window procedure keeps (KeptException.h) are the wizard's
// and the ui's, carried across the system's message dispatch.
#pragma once
