#pragma once

#include "actionbutton.h"

// A tab button: one of an exclusive group of checkable buttons, each of which shows its
// tab when clicked. Assistive tools see it as a page tab, selected while its tab is shown,
// whose press (or toggle) clicks it, so that it shows its tab as a mouse click does; a
// bare toggle would only move the check.
class TabButton : public ActionButton {
    Q_OBJECT
public:
    TabButton(const QString &objectName, const QString &caption, QWidget *parent = nullptr);
};
