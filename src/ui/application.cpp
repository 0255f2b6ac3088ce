/*
 * Names the application, selects the Fusion style and registers the font substitutes, once at
 * startup.
 */
#include "application.h"

#include "fonts.h"

#include <QApplication>
#include <QStyleFactory>

namespace Application {

QString name() {
    return QStringLiteral("VARN Sentrel");
}

void prepare() {
    QApplication::setApplicationName(name());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Fonts::registerSubstitutes();
}

} // namespace Application
