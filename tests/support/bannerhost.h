#pragma once

// A bare window of the main window's size with the status banner where the window has it,
// for tests that build tabs and their controllers with a server context and no main window.

#include "ui/banner.h"
#include "ui/imagelist.h"
#include "ui/layout.h"
#include "ui/picturebox.h"
#include "ui/twips.h"

#include <QWidget>

#include <memory>

struct BannerHost {
    // The clock must outlive the host.
    explicit BannerHost(Clock *clock) {
        host.resize(Twips::size(Layout::WindowWidth, Layout::WindowHeight));
        bannerArea = new PictureBox(QStringLiteral("pctFlexBut_1"), &host);
        Twips::place(bannerArea, Layout::BannerLeft, Layout::BannerTop, Layout::BannerWidth,
                     Layout::BannerHeight);
        images = std::make_unique<ImageList>(bannerArea->size(), 1.0);
        banner = new Banner(bannerArea, images.get(), clock, &host);
    }

    QWidget host;
    PictureBox *bannerArea;
    std::unique_ptr<ImageList> images;
    Banner *banner;
};
