#include "application.h"

#include "fonts.h"
#include "form1.h"

#include <QApplication>
#include <QStyleFactory>

namespace Application {

void prepare() {
    QApplication::setApplicationName(QStringLiteral("VARN Sentrel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    Fonts::registerSubstitutes();
}

std::unique_ptr<form1> loadMainWindow(const Environment &env) {
    auto window = std::make_unique<form1>(env);
    window->Form_Load();
    return window;
}

} // namespace Application
