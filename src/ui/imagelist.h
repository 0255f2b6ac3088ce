#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>

// ImageList1: the six pictures the window shows, numbered from 1 as the design numbers
// them: 1 Allied icon, 2 Axis icon, 3 sort mark for the descending order (setting 2),
// 4 sort mark for the ascending order (setting 1), 5 the banner area's background,
// 6 its background while the Options tab is shown. Each image is drawn once; the same
// pixmap (same cacheKey) comes back on every call.
class ImageList : public QObject {
    Q_OBJECT
public:
    enum Index {
        Allied = 1,
        Axis = 2,
        SortDescending = 3,
        SortAscending = 4,
        Banner = 5,
        BannerOptions = 6
    };
    static constexpr int Count = 6;

    // bannerSize: the size, in pixels, of the area the two backgrounds fill.
    ImageList(QSize bannerSize, qreal devicePixelRatio, QObject *parent = nullptr);

    // A null pixmap for an index outside 1..6.
    QPixmap image(int index) const;

private:
    QPixmap m_images[Count];
};
