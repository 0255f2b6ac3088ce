#pragma once

#include <QString>

// What every program that shows the main window does first and then: the program, the
// tests that build the window and the benchmarks.
namespace Application {

// "VARN Sentrel": the window's and the configuration folder's name.
QString name();

// The application's name, one look on every desktop (the window's colours are its own)
// and the stand-ins for the design's fonts. Call once, after the QApplication exists.
void prepare();

} // namespace Application
