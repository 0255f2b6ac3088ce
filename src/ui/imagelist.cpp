/*
 * Draws the window's six pictures once at construction and hands them out by their 1-based design
 * number.
 */
#include "imagelist.h"

#include "artwork.h"

ImageList::ImageList(QSize bannerSize, qreal dpr, QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("ImageList1"));
    m_images[Allied - 1] = Artwork::alliedIcon(dpr);
    m_images[Axis - 1] = Artwork::axisIcon(dpr);
    m_images[SortDescending - 1] = Artwork::sortMark(true, dpr);
    m_images[SortAscending - 1] = Artwork::sortMark(false, dpr);
    m_images[Banner - 1] = Artwork::bannerBackground(bannerSize, false, dpr);
    m_images[BannerOptions - 1] = Artwork::bannerBackground(bannerSize, true, dpr);
}

QPixmap ImageList::image(int index) const {
    // Design numbers 1 to 6 map to array slots 0 to 5, so Banner (5) reads slot 4.
    if (index < 1 || index > Count)
        return {};
    return m_images[index - 1];
}
