#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// The two-line banner in which actions report their outcome. The subsystems report
// through this interface; the window implements it. A banner shows for the given number
// of whole seconds (WaitSeconds) and the call returns once it is gone again.
class StatusBanner {
public:
    virtual ~StatusBanner() = default;
    // errorFlag 0 shows the success colours, any other value the error colours.
    virtual QCoro::Task<> ShowStatusMessage(QString lineOne, QString lineTwo, int errorFlag,
                                            int seconds) = 0;
};
