// Errors of the inspection job.
//
// Nothing the inspection finds stops the program, so it has no stop code
// and returns no product::TStatus: every probe answers with a value and
// falls back to a fixed answer when it cannot measure ("unknown" and 0 for
// DirectX and Internet Explorer, 0 for the codec pack, the empty text for
// an earlier installation whose entry or "DisplayVersion" cannot be read).
// The DirectX functions keep the HRESULT of their design (0, E_FAIL,
// E_INVALIDARG, E_OUTOFMEMORY), as DirectX.h lists per function. Nothing
// here shows a box or throws.
#pragma once
