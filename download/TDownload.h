// TDownload: the frame of the optional codec-pack download, shown on Pg4.
// Created by the wizard with the form as owner, placed on Pg4Panel; destroying
// it destroys its window and ends whatever it is doing.
//
// For now the frame holds its title and the source it is handed; fetching the
// information page and the installer comes with the download work.
#pragma once
#include <memory>
#include <string>

#include "ui/Controls.h"

class TM;

class TDownload {
public:
    explicit TDownload(TM* owner);
    ~TDownload();
    TDownload(const TDownload&) = delete;
    TDownload& operator=(const TDownload&) = delete;

    // Puts the frame on parent, filling it (client alignment).
    void SetParent(ui::TControl* parent);

    // The folder of setup.exe and the address of the codec-pack information
    // page. Only stored so far.
    void SetSource(const std::string& exeDir, const std::string& url);

    TM* Owner = nullptr;
    ui::TControl* Frame = nullptr;   // the frame's own window (a white panel)
    ui::TControl* Title = nullptr;   // its heading label
    std::string ExeDir, Url;

private:
    std::unique_ptr<ui::TControl> frame_, title_;
};
