#include "application.h"

#include "fonts.h"

#include <QApplication>
#include <QStyleFactory>

namespace Application {

void prepare() {
    QApplication::setApplicationName(QStringLiteral("VARN Sentrel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Fonts::registerSubstitutes();
}

} // namespace Application
