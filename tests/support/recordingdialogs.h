#pragma once

#include "util/dialogs.h"

#include <QList>
#include <QString>

#include <optional>

// Dialogs that answer at once from queues the test fills, and remember every box shown.
// A message box with Yes/No buttons takes the next queued answer (No when none is
// queued); an input box takes the next queued text (a cancel when none is queued).
class RecordingDialogs final : public Dialogs {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };
    struct Input {
        QString prompt;
        QString title;
    };

    QList<Box> boxes;
    QList<Input> inputs;
    QList<Answer> answers;
    QList<std::optional<QString>> inputAnswers;
    int beeps = 0;

    Answer messageBox(const QString &text, const QString &title, Icon icon,
                      Buttons buttons = Buttons::Ok) override {
        boxes.append({text, title, icon, buttons});
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }

    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString & = {}) override {
        inputs.append({prompt, title});
        return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
    }

    void beep() override { ++beeps; }
};
