#pragma once

#include <QString>

#include <optional>

// Message boxes and input boxes, as the program's code asks for them. The windows
// implement it with real dialogs; tests answer at once and record what was asked.
class Dialogs {
public:
    enum class Icon { None, Information, Question, Exclamation, Critical };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;
    virtual Answer messageBox(const QString &text, const QString &title, Icon icon,
                              Buttons buttons = Buttons::Ok) = 0;
    // nullopt when the user cancelled; an empty text when the user confirmed an empty box.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &defaultText = {}) = 0;
    // The system beep for a refused key.
    virtual void beep() = 0;
};
