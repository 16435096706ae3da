#include "download/TDownload.h"

TDownload::TDownload(TM* owner) : Owner(owner) {
    ui::ControlDesc frame{ui::Kind::Panel, "DownloadFrame", "", 0, 0, 0, 0, "",
                          ui::lkAlignClient, 0, RGB(255, 255, 255), nullptr};
    ui::ControlDesc title{ui::Kind::Label, "Title", "DownloadFrame", 0, 0, 0, 0, "",
                          ui::lkBold, 13, ui::kDefaultColor, nullptr};
    frame_ = ui::MakeControl(frame);
    title_ = ui::MakeControl(title);
    Frame = frame_.get();
    Title = title_.get();
    ui::InsertControl(Frame, Title);
}

TDownload::~TDownload() {
    // the label goes with the frame's window
    title_.reset();
    if (frame_)
        frame_->DestroyHandle();
    frame_.reset();
}

void TDownload::SetParent(ui::TControl* parent) {
    if (parent)
        ui::InsertControl(parent, Frame);
}

void TDownload::SetSource(const std::string& exeDir, const std::string& url) {
    ExeDir = exeDir;
    Url = url;
}
