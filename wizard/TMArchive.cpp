// The archive members of the wizard form and of the probe object: thin, the
// work is done by corvana_archive (archive/). The header check stops with
// codes 1-4 and shows the archive's version and date on Pg2.
#include "archive/ArchiveFile.h"
#include "product/SetupFiles.h"
#include "product/StopCodes.h"
#include "archive/Payload.h"
#include "archive/ZipBuilder.h"
#include "inspection/THelp.h"
#include "wizard/TM.h"

namespace {

// The header check's stop for each way the header read can end.
struct HeaderStop {
    ilb::ReadStatus status;
    product::Code code;
};
constexpr HeaderStop kHeaderStops[] = {
    {ilb::ReadStatus::Missing, product::Code::HeaderArchiveMissing},
    {ilb::ReadStatus::ShortSignature, product::Code::HeaderShortSignature},
    {ilb::ReadStatus::BadSignature, product::Code::HeaderBadSignature},
    {ilb::ReadStatus::ShortHeader, product::Code::HeaderShort},
};

} // namespace

void TM::CheckArchiveHeader() {
    ilb::ArchiveHeader header;
    ilb::ReadStatus st = archive::ReadArchiveHeader(ExeDir + product::kArchiveFile, header);
    if (st != ilb::ReadStatus::Ok) {
        for (const HeaderStop& stop : kHeaderStops)
            if (stop.status == st) CriticalError(int(stop.code));
        // the header reader has no other ending
        CriticalError(int(product::Code::HeaderShort));
    }
    Header = header;
    if (Version) Version->SetCaption(ilb::VersionText(Header));
    if (Label6) Label6->SetCaption(ilb::BuildDateText(Header));
}

void THelp::Scramble(void* buffer, uint32_t count) { archive::Scramble(buffer, count); }

bool THelp::DecryptPayload(const std::string& path) { return archive::DecryptPayload(path); }

bool THelp::UnzipSingle(const std::string& path, const std::string& memberName) {
    if (!M) return false;
    return archive::UnzipSingle(*M->Zip, path, memberName);
}

bool THelp::CheckDigest(const std::string& path, const std::string& digest) {
    return archive::CheckDigest(path, digest);
}
