// Errors of the codec-pack download (download/).
//
// Nothing the download meets stops the install, so it has no stop code and
// returns no product::TStatus: the frame reports to the user itself, in its
// labels and its own box (ShowBox, "Download failed."), and the wizard
// receives no result (TDownload.h). Below the frame each check answers a
// value that names the result: TPackNameCheck (PackName.h), -1 for a size
// that is no number, TSignatureCheck with the system's codes
// (Authenticode.h); the HTTP client reports a failed transfer once,
// through OnError with the text to show (HttpClient.h). Nothing is thrown
// for bad input, a network failure or a refused file; an exception in the
// frame's window procedure is kept for the message loop
// (sys::KeepCurrentException), never thrown through the system's frames.
#pragma once
