// Room on the staging volume, for the log of a failed payload step. The
// decryption and the unzip of a payload answer only yes or no; when one of
// them fails while the volume has less room than the file it writes, a
// full disk is the likely reason and the log says so.
#pragma once
#include <cstdint>
#include <string>

namespace install {

// " (N bytes free in DIR for about NEED: error 112: ...)" when the volume of
// dir has fewer than need bytes free now; "" otherwise.
std::string SpaceNote(const std::string& dir, uint64_t need);

// The size of a file (0 when it cannot be read).
uint64_t FileBytes(const std::string& path);

// What unzipping the zip at path writes: the sum of its members' sizes as
// its central directory gives them (0 when it cannot be read). Zip layout:
// the end record (signature 50 4B 05 06, at most 65,535 comment bytes
// after it) holds the member count at offset 10 and the directory's offset
// at 16; each directory record (50 4B 01 02) holds the member's size at
// offset 24 and the lengths of its name, extra field and comment at 28, 30
// and 32, followed by those three.
uint64_t ZipContentBytes(const std::string& path);

} // namespace install
