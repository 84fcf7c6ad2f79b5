#pragma once

#include <QLineEdit>

#include <algorithm>

// A one-line edit with the event contract the handlers rely on:
//  - changed() is emitted after every change of the text, and for a program write through
//    setText() at once, before setText() returns, and only when the new text differs;
//  - the maximum length limits what the user types or pastes, never a program write;
//  - keyPress() sees every typed character as one 8-bit character (control characters
//    included: Ctrl+V is 22, Enter 13, Escape 27, Backspace 8) before the edit acts on it;
//    a character replaced by 0 is dropped: nothing is inserted and no shortcut runs. Keys that
//    type no character (arrows, Delete, Home) are not offered.
class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)

public:
    explicit TEdit(QWidget* parent = nullptr);

    // A program write, stored whole.
    void setText(const QString& text);
    // 0: no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int maxLength) { maxLength_ = std::max(0, maxLength); }

    // The 8-bit character that a key event types, or -1 when it types none.
    static int typedCharacter(const QKeyEvent& event);

signals:
    void changed();
    void keyPress(char& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void textChangedByUser(const QString& text);
    void replaceText(const QString& text);
    void actOnCharacter(char key);

    QString lastText_;
    int maxLength_ = 0;
    bool writing_ = false;
};
