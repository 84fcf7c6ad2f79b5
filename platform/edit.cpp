/*
 * A line edit that offers typed characters to keyPress() handlers before they take effect. A key
 * goes through typedCharacter() and the signal, then to QLineEdit or, if a handler replaced it, to
 * actOnCharacter(); input method text is offered character by character. Resulting text changes
 * arrive in textChangedByUser(), which applies the length limit. lastText_ holds the last accepted
 * text, against which changes are judged.
 */
#include "platform/edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, &TEdit::textChangedByUser);
}

void TEdit::setText(const QString& text)
{
    if (text == lastText_)
        return;
    replaceText(text);
    emit changed();
}

void TEdit::replaceText(const QString& text)
{
    // QLineEdit::setText() emits textChanged at once; the flag stops textChangedByUser() from
    // treating this write as an edit.
    writing_ = true;
    QLineEdit::setText(text);
    writing_ = false;
    lastText_ = text;
}

void TEdit::textChangedByUser(const QString& text)
{
    if (writing_)
        return;
    QString accepted = text;
    // Text over the limit that is no longer than before passes, so an overlong text set by code
    // can still be shortened.
    if (maxLength_ > 0 && text.size() > maxLength_ && text.size() > lastText_.size()) {
        // Keep only as much of what was inserted as the limit leaves room for.
        const QString& old = lastText_;
        qsizetype prefix = 0;
        while (prefix < old.size() && old[prefix] == text[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The bound keeps prefix and suffix from overlapping: "aa" becoming "aaa" gives prefix 2
        // and suffix 0.
        while (suffix < old.size() - prefix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
            ++suffix;
        const qsizetype inserted = text.size() - prefix - suffix;
        // With a limit of 5, "abcd" becoming "abXYZcd" has prefix 2, suffix 2 and 3 inserted; room
        // is 5 - 4 = 1, giving "abXcd" with the cursor at 3.
        const qsizetype room = std::max<qsizetype>(0, maxLength_ - (text.size() - inserted));
        accepted = text.left(prefix) + text.mid(prefix, std::min(inserted, room)) + text.right(suffix);
        replaceText(accepted);
        setCursorPosition(int(prefix + std::min(inserted, room)));
    }
    if (accepted == lastText_)
        return;
    lastText_ = accepted;
    emit changed();
}

// Returns a code from 0 to 255, or -1 for a key that is not offered to handlers. Ctrl with a
// letter gives its control code, so Ctrl+C is 3.
int TEdit::typedCharacter(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const int key = event.key();
    if (mods & Qt::AltModifier)
        return -1;
    if (mods & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return key - Qt::Key_A + 1;
        switch (key) {
        case Qt::Key_BracketLeft: return 27;
        case Qt::Key_Backslash: return 28;
        case Qt::Key_BracketRight: return 29;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 10;
        case Qt::Key_Backspace: return 127;
        default: return -1;
        }
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Delete: return -1;
    default: break;
    }
    const QString text = event.text();
    if (text.isEmpty() || text[0] < u' ' || text[0] == u'\x7f')
        return -1;
    // One 8-bit character: Latin-1 where it fits, else a question mark.
    return text[0].unicode() < 256 ? text[0].unicode() : '?';
}

void TEdit::keyPressEvent(QKeyEvent* event)
{
    const int typed = typedCharacter(*event);
    if (typed < 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    char key = char(typed);
    emit keyPress(key);
    // A handler sets the key to 0 to swallow it.
    if (key == 0) {
        event->accept();
        return;
    }
    // Compared as unsigned because char may be signed: 233 can be stored as -23. An unchanged key
    // goes on as the original event.
    if (static_cast<unsigned char>(key) == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    actOnCharacter(key);
}

// A character that a keyPress() handler put in place of the typed one.
void TEdit::actOnCharacter(char key)
{
    const auto code = static_cast<unsigned char>(key);
    if (code >= 32 && code != 127) {
        insert(QString(QChar(code)));
        return;
    }
    // These are the codes of the matching Ctrl keys: a handler that substitutes 22, Ctrl+V, makes
    // the edit paste.
    switch (code) {
    case 8: backspace(); break;
    case 1: selectAll(); break;
    case 3: copy(); break;
    case 22: paste(); break;
    case 24: cut(); break;
    case 26: undo(); break;
    default: break;
    }
}

void TEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        QString kept;
        for (const QChar c : commit) {
            char key = c.unicode() < 256 ? char(c.unicode()) : '?';
            const char offered = key;
            emit keyPress(key);
            if (key != 0)
                kept += key == offered ? c : QChar(static_cast<unsigned char>(key));
        }
        // The replacement range is passed along, since setCommitString() would otherwise reset it
        // to 0.
        event->setCommitString(kept, event->replacementStart(), event->replacementLength());
    }
    // Called even without committed text, so that text still being composed is shown.
    QLineEdit::inputMethodEvent(event);
}
