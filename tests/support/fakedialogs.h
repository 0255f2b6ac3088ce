#pragma once

#include "util/dialogs.h"

#include <QList>
#include <QString>

// Dialogs that answer at once and remember what was asked. Answers queued in `answers`
// (and `inputAnswers`) are given in order; when none is queued a message box answers Ok,
// or `defaultYesNo` for a Yes/No box, and an input box answers as cancelled.
class FakeDialogs final : public Dialogs {
public:
    struct Message {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
    };
    struct Input {
        QString prompt;
        QString title;
        QString defaultText;
    };

    QList<Message> messages;
    QList<Input> inputs;
    int beeps = 0;
    QList<Answer> answers;
    QList<std::optional<QString>> inputAnswers;
    Answer defaultYesNo = Answer::Yes;

    Answer messageBox(const QString &text, const QString &title, Icon icon,
                      Buttons buttons = Buttons::Ok) override {
        messages.append({text, title, icon, buttons});
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons == Buttons::YesNo ? defaultYesNo : Answer::Ok;
    }

    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText = {}) override {
        inputs.append({prompt, title, defaultText});
        if (!inputAnswers.isEmpty())
            return inputAnswers.takeFirst();
        return std::nullopt;
    }

    void beep() override { ++beeps; }
};
