// The setup's own files: what lies in the folder setup.exe is started from
// (and, for the program and its library, what it copies into the
// application folder). Plain C++.
#pragma once

namespace product {

inline constexpr char kSetupFile[] = "setup.exe";
inline constexpr char kUnzDllFile[] = "UnzDll.dll";
inline constexpr char kArchiveFile[] = "qptinst.ilb";
// the download's information file, fetched beside the setup
inline constexpr char kDownloadTemp[] = "download.tmp";

} // namespace product
